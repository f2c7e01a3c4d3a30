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
// over its result, the earlier files without replacement deleted, each logged, then the folder
// synced, so that the journal, which goes last, outlives none of them. A delete that fails again
// refuses the run after the others are done: the journal stays, with what it has not done, for
// the next run.
void RollForward(int FolderFd, const TLeftState& State, const TBaseNames& Names,
                 const TLineSink& Log) {
  const int staging = State.Staging.Get();
  const std::string cannot = "the interrupted commit in \"" + State.Path + "\" cannot be completed";
  for (const TCommitStep& s : State.Steps) {
    if (s.Kind == 'D') continue;
    struct stat st {};
    const int found = Look(staging, s.Pending, st, State.Path + "/" + s.Pending);
    if (found < 0 || (found == 1 && Rename(staging, s.Pending, FolderFd, s.Entry, s.Name) != 0))
      CannotEnd(Names, cannot, errno);
  }
  std::string undeleted;
  int error = 0;
  for (const TCommitStep& s : State.Steps) {
    if (s.Kind != 'D') continue;
    if (Unlink(FolderFd, s.Entry, s.Name) == 0) {
      Log(DeletedText(s.Name));
    } else if (errno != ENOENT && error == 0) { // gone already: the run before deleted it
      error = errno;
      undeleted = s.Name;
    }
  }
  if (SyncFolder(FolderFd, Names.Folder) != 0) CannotEnd(Names, cannot, errno);
  if (error != 0) CannotEnd(Names, cannot + ": \"" + undeleted + "\" could not be deleted", error);
}

// An undo completed from its journal. "cannot be restored" is said only where an earlier file
// is not back, and the reading then names each. Lost: the steps whose earlier file is gone.
void CompleteUndo(int FolderFd, const TLeftState& State, const TBaseNames& Names, TBaseFiles Files,
                  std::vector<TCommitStep>& Lost) {
  const int error = RollBack(FolderFd, State.Staging.Get(), State.Steps, Names.Folder, Lost);
  if (error == 0) return;
  const TLeftState now = ReadLeft(FolderFd, Names, Files, false);
  const std::string done =
      now.Kept.empty() ? "the interrupted undo in \"" + State.Path + "\" cannot be completed"
                       : "the earlier results cannot be restored";
  CannotEnd(Names, done, error);
}

// One step of an undo: 0 when its earlier file is in place or it had none, 1 when that file is
// gone, -1 with errno set when the step failed.
int UndoStep(int FolderFd, int StagingFd, const TCommitStep& S) {
  if (S.Kind == 'D') return 0;
  struct stat st {};
  const int pending = Look(StagingFd, S.Pending, st, S.Name);
  if (pending != 0) return pending < 0 ? -1 : 0; // never placed: nothing to put back
  if (S.Kind == 'N') return Unlink(FolderFd, S.Entry, S.Name) == 0 || errno == ENOENT ? 0 : -1;
  const int found = Look(StagingFd, S.Backup, st, S.Name);
  if (found < 0) return -1;
  if (found == 1) return Rename(StagingFd, S.Backup, FolderFd, S.Entry, S.Name) == 0 ? 0 : -1;
  // A link gone is back only when the result is the file it was: an undo stopped since put it
  // back. A journal of an earlier version does not say which file that was.
  if (!S.Known) return 0;
  const int there = Look(FolderFd, S.Entry, st, S.Name);
  if (there < 0) return -1;
  return there == 1 && S.IsBackup(st) ? 0 : 1;
}

} // namespace

int RollBack(int FolderFd, int StagingFd, const std::vector<TCommitStep>& Steps,
             const std::string& Folder, std::vector<TCommitStep>& Lost) {
  int error = 0;
  for (const TCommitStep& s : Steps) {
    int done = Guarded([&] { return UndoStep(FolderFd, StagingFd, s); });
    if (done == 1 && Guarded([&] {
                       Lost.push_back(s);
                       return 0;
                     }) != 0)
      done = -1;
    if (done < 0 && error == 0) error = errno;
  }
  if (Guarded([&] { return SyncFolder(FolderFd, Folder); }) != 0 && error == 0) error = errno;
  return error;
}

void RecoverCommit(int FolderFd, const TBaseNames& Names, TBaseFiles Files, const TLineSink& Log) {
  const TLeftState state = ReadLeft(FolderFd, Names, Files, false);
  switch (state.Kind) {
  case TLeftState::Nothing:
    return;
  case TLeftState::Unreadable:
    CannotWriteIn(Names.Folder, state.Unread);
  case TLeftState::NotMade:
    NotMadeHere(Names.Folder, state.Path, state.Why);
  default:
    break;
  }
  std::string done = LeftByText(state) + " was removed";
  if (state.Kind == TLeftState::Commit) {
    RollForward(FolderFd, state, Names, Log);
    done = FinishedText(state);
  } else if (state.Kind == TLeftState::Undo) {
    std::vector<TCommitStep> lost;
    CompleteUndo(FolderFd, state, Names, Files, lost);
    done = UndoneText(state, lost);
  }
  if (!RemoveStaging(FolderFd, state.Staging.Get(), Names.Staging, Names.Folder)) {
    // what stays is a journal whose steps are done, or a leftover
    const bool journal = state.Kind == TLeftState::Commit || state.Kind == TLeftState::Undo;
    const std::string what = journal ? done + ", but \"" + state.Path + "\"" : LeftByText(state);
    CannotEnd(Names, what + " cannot be removed", errno);
  }
  Log("WARNING: " + done);
}

} // namespace pardel
