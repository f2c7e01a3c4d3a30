#include "ucommitrecovery.h"

#include "ustagingfolder.h"

namespace pardel {

namespace {

// The refusal of a recovery whose Done could not end with Error; the run's report then says
// what the next run does with what is left.
[[noreturn]] void CannotEnd(const TBaseNames& Names, const std::string& Done, int Error) {
  CannotWriteIn(Names.Folder, Done + " (" + ErrnoText(Error) + ")");
}

// A commit that was stopped, finished from its journal: each new file still pending renamed
// over its result, the earlier files without replacement deleted, then the folder synced, so
// that the journal, which goes last, outlives none of them. A delete that fails again is a
// warning, and the run goes on: its own commit deletes every earlier result it does not
// replace.
void RollForward(int FolderFd, const TLeftState& State, const TBaseNames& Names,
                 std::vector<std::string>& Lines) {
  const int staging = State.Staging.Get();
  const std::string cannot = "the interrupted commit in \"" + State.Path + "\" cannot be completed";
  for (const TCommitStep& s : State.Steps) {
    if (s.Kind == 'D') continue;
    struct stat st {};
    const int found = Look(staging, s.Pending, st, State.Path + "/" + s.Pending);
    if (found < 0 || (found == 1 && Rename(staging, s.Pending, FolderFd, s.Entry, s.Name) != 0))
      CannotEnd(Names, cannot, errno);
  }
  for (const TCommitStep& s : State.Steps) {
    if (s.Kind != 'D') continue;
    if (Unlink(FolderFd, s.Entry, s.Name) == 0)
      Lines.push_back(DeletedText(s.Name));
    else if (errno != ENOENT) // gone already: the run before deleted it
      Lines.push_back(NotDeletedText(s.Name, errno));
  }
  if (SyncFolder(FolderFd, Names.Folder) != 0) CannotEnd(Names, cannot, errno);
}

// An undo completed from its journal. "cannot be restored" is said only where an earlier file
// is not back, and the reading then names each.
void CompleteUndo(int FolderFd, const TLeftState& State, const TBaseNames& Names,
                  TBaseFiles Files) {
  const int error = RollBack(FolderFd, State.Staging.Get(), State.Steps, Names.Folder);
  if (error == 0) return;
  const TLeftState now = ReadLeft(FolderFd, Names, Files, false);
  const std::string done =
      now.Kept.empty() ? "the interrupted undo in \"" + State.Path + "\" cannot be completed"
                       : "the earlier results cannot be restored";
  CannotEnd(Names, done, error);
}

} // namespace

int RollBack(int FolderFd, int StagingFd, const std::vector<TCommitStep>& Steps,
             const std::string& Folder) {
  int error = 0;
  for (const TCommitStep& s : Steps) {
    struct stat st {};
    const int done = Guarded([&] {
      if (s.Kind == 'D') return 0;
      const int pending = Look(StagingFd, s.Pending, st, s.Name);
      if (pending != 0) return pending; // never placed: nothing to put back
      if (s.Kind == 'N') return Unlink(FolderFd, s.Entry, s.Name) == 0 || errno == ENOENT ? 0 : -1;
      const int found = Look(StagingFd, s.Backup, st, s.Name);
      if (found < 0) return -1;
      return found == 1 ? Rename(StagingFd, s.Backup, FolderFd, s.Entry, s.Name) : 0;
    });
    if (done == 1 || done == 0) continue;
    if (error == 0) error = errno;
  }
  if (Guarded([&] { return SyncFolder(FolderFd, Folder); }) != 0 && error == 0) error = errno;
  return error;
}

std::vector<std::string> RecoverCommit(int FolderFd, const TBaseNames& Names, TBaseFiles Files) {
  const TLeftState state = ReadLeft(FolderFd, Names, Files, false);
  switch (state.Kind) {
  case TLeftState::Nothing:
    return {};
  case TLeftState::Unreadable:
    CannotWriteIn(Names.Folder, state.Unread);
  case TLeftState::NotMade:
    NotMadeHere(Names.Folder, state.Path, state.Why);
  default:
    break;
  }
  std::vector<std::string> lines;
  std::string done = LeftByText(state) + " was removed";
  if (state.Kind == TLeftState::Commit) {
    RollForward(FolderFd, state, Names, lines);
    done = FinishedText(state);
  } else if (state.Kind == TLeftState::Undo) {
    CompleteUndo(FolderFd, state, Names, Files);
    done = UndoneText(state);
  }
  if (!RemoveStaging(FolderFd, state.Staging.Get(), Names.Staging, Names.Folder)) {
    // what stays is a journal whose steps are done, or a leftover
    const bool journal = state.Kind == TLeftState::Commit || state.Kind == TLeftState::Undo;
    const std::string what = journal ? done + ", but \"" + state.Path + "\"" : LeftByText(state);
    CannotEnd(Names, what + " cannot be removed", errno);
  }
  lines.push_back("WARNING: " + done);
  return lines;
}

} // namespace pardel
