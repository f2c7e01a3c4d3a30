#include "ucommitrecovery.h"

#include "UGTMResults.h"
#include "ucommitcalls.h"
#include "ustagingfolder.h"

#include <algorithm>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

namespace pardel {

TCommitStep MakeStep(char Kind, size_t Index, const std::string& Entry, const std::string& Name) {
  return {Kind, Index, Entry, Name, PendingEntry(Index), BackupEntry(Index)};
}

namespace {

// The journal's first record names the base, each further one a step: kind, index and entry,
// each field ended by a NUL.
const char BaseKind[] = "B";
// A journal of this suite holds a base name and a dozen steps.
const off_t JournalMost = 65536;
const off_t AnyFileSize = std::numeric_limits<off_t>::max();

void AddRecord(std::string& Bytes, const std::string& Kind, size_t Index,
               const std::string& Entry) {
  for (const std::string& field : {Kind, std::to_string(Index), Entry}) {
    Bytes += field;
    Bytes += '\0';
  }
}

bool IsNumber(const std::string& Field, size_t Most) {
  return !Field.empty() && Field.size() <= Most &&
         std::all_of(Field.begin(), Field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The base and steps of a journal's bytes; false when they are not a journal this suite writes.
bool ParseJournal(const std::string& Bytes, const std::string& Folder, std::string& Base,
                  std::vector<TCommitStep>& Steps) {
  std::vector<std::string> fields;
  for (size_t at = 0, end; (end = Bytes.find('\0', at)) != std::string::npos; at = end + 1)
    fields.push_back(Bytes.substr(at, end - at));
  if (fields.size() < 3 || fields.size() % 3 != 0 || Bytes.back() != '\0' ||
      fields[0] != BaseKind || fields[1] != "0" || fields[2].empty())
    return false;
  Base = fields[2];
  for (size_t i = 3; i < fields.size(); i += 3) {
    const std::string &kind = fields[i], &entry = fields[i + 2];
    if ((kind != "N" && kind != "R" && kind != "D") || !IsNumber(fields[i + 1], 6) || entry.empty())
      return false;
    Steps.push_back(MakeStep(kind[0], std::stoul(fields[i + 1]), entry, Folder + "/" + entry));
  }
  return true;
}

// Refuses a journal that belongs to another base than the staging folder's, or that asks
// what no commit of its base writes: a file the run of its base does not write, the model file
// deleted, an entry or a pending file twice, a pending file beyond those a run makes.
void CheckJournal(const std::string& Folder, const std::string& Path, const std::string& Staging,
                  const std::string& Base, const std::vector<TCommitStep>& Steps,
                  TBaseFiles Files) {
  const std::string stem = EntryOf(ResultFileName(Base, ""));
  if (Staging.size() != stem.size() + 5 || Staging.compare(1, stem.size(), stem) != 0)
    NotMadeHere(Folder, Path, "it is the journal of \"" + Base + "\"");
  std::vector<std::string> allowed;
  for (const std::string& name : Files.Names(Base)) allowed.push_back(EntryOf(name));
  const std::string model = EntryOf(Files.Model(Base));
  std::vector<std::string> entries;
  std::vector<size_t> indexes;
  for (const TCommitStep& s : Steps) {
    const std::string pending = "the pending file \"" + s.Pending + "\"";
    std::string why;
    if (std::find(allowed.begin(), allowed.end(), s.Entry) == allowed.end())
      why = "it names \"" + s.Entry + "\", which is not a result of \"" + Base + "\"";
    else if (s.Kind == 'D' && s.Entry == model)
      why = "it deletes the model file \"" + s.Entry + "\"";
    else if (std::find(entries.begin(), entries.end(), s.Entry) != entries.end())
      why = "it names \"" + s.Entry + "\" twice";
    else if (s.Kind != 'D' && s.Index >= allowed.size())
      why = "it names " + pending + ", which no run of \"" + Base + "\" makes";
    else if (s.Kind != 'D' && std::find(indexes.begin(), indexes.end(), s.Index) != indexes.end())
      why = "it names " + pending + " twice";
    if (!why.empty()) NotMadeHere(Folder, Path, why);
    entries.push_back(s.Entry);
    if (s.Kind != 'D') indexes.push_back(s.Index);
  }
}

// The base Recorded, as the journal names it, in the folder Folder where its entries are taken:
// a folder moved since its commit keeps its files under its new name.
std::string BaseHere(const std::string& Folder, const std::string& Recorded) {
  const std::string entry = EntryOf(Recorded);
  const std::string recordedFolder = Recorded.substr(0, Recorded.size() - entry.size());
  if (recordedFolder == Folder + "/" || (recordedFolder.empty() && Folder == ".")) return Recorded;
  return Folder + "/" + entry;
}

// True when Entry is a name this suite writes in a staging folder.
bool KnownEntry(const std::string& Entry) {
  if (Entry == JournalEntry || Entry == JournalTemp || Entry == UndoEntry) return true;
  const size_t dot = Entry.find('.');
  return IsNumber(Entry.substr(0, dot), 2) &&
         (dot == std::string::npos || Entry.substr(dot) == ".old");
}

[[noreturn]] void CannotComplete(const std::string& Folder, const std::string& Path) {
  CannotWriteIn(Folder, "the interrupted commit in \"" + Path + "\" cannot be completed (" +
                            ErrnoText() + "); it is left as it is");
}

// Refuses a staging folder that holds anything but regular files of this user under the
// names this suite writes there.
void CheckEntries(int StagingFd, const std::string& Folder, const std::string& Path) {
  std::vector<std::string> entries;
  if (!ListFolder(StagingFd, entries, Path)) CannotComplete(Folder, Path);
  for (const std::string& e : entries) {
    struct stat st {};
    const int found = Look(StagingFd, e, st, Path + "/" + e);
    if (found < 0) CannotCheck(Folder, Path + "/" + e);
    if (found == 0) continue;
    std::string why = NotOwnFile(st, e == JournalEntry ? JournalMost : AnyFileSize);
    if (why.empty() && !KnownEntry(e)) why = "not a name this suite writes there";
    if (!why.empty()) NotMadeHere(Folder, Path + "/" + e, why);
  }
}

// The journal of the staging folder: false when it has none. Refuses one that is not a regular
// file of this user of a journal's size, or that cannot be read.
bool ReadJournal(int StagingFd, const std::string& Folder, const std::string& Path,
                 std::string& Bytes) {
  const std::string journal = Path + "/" + JournalEntry;
  struct stat named {
  }, opened{};
  const int found = Look(StagingFd, JournalEntry, named, journal);
  if (found == 0) return false;
  if (found < 0) CannotCheck(Folder, journal);
  std::string why = NotOwnFile(named, JournalMost);
  if (!why.empty()) NotMadeHere(Folder, journal, why);
  const TFd fd(OpenIn(StagingFd, JournalEntry, O_RDONLY, 0, journal));
  if (fd.Get() < 0) CannotComplete(Folder, Path);
  if (StatOf(fd.Get(), opened, journal) != 0) CannotCheck(Folder, journal);
  if (!SameFile(opened, named)) NotMadeHere(Folder, journal, "replaced while it was checked");
  if (!ReadAll(fd.Get(), JournalMost, Bytes, journal)) CannotComplete(Folder, Path);
  return true;
}

// A commit that was stopped, finished from its journal: each new file still pending renamed
// over its result, the earlier files without replacement deleted, then the folder synced, so
// that the journal, which goes next, outlives none of them.
void RollForward(int FolderFd, int StagingFd, const std::vector<TCommitStep>& Steps,
                 const std::string& Folder, const std::string& Path,
                 std::vector<std::string>& Lines) {
  for (const TCommitStep& s : Steps) {
    if (s.Kind == 'D') continue;
    struct stat st {};
    const int found = Look(StagingFd, s.Pending, st, Path + "/" + s.Pending);
    if (found < 0 || (found == 1 && Rename(StagingFd, s.Pending, FolderFd, s.Entry, s.Name) != 0))
      CannotComplete(Folder, Path);
  }
  for (const TCommitStep& s : Steps)
    if (s.Kind == 'D' && Unlink(FolderFd, s.Entry, s.Name) != 0 && errno != ENOENT)
      Lines.push_back("WARNING: File " + s.Name + " could not be deleted (" + ErrnoText() + ")");
  if (SyncFolder(FolderFd, Folder) != 0) CannotComplete(Folder, Path);
}

} // namespace

std::string JournalBytes(const std::string& Base, const std::vector<TCommitStep>& Steps) {
  std::string bytes;
  AddRecord(bytes, BaseKind, 0, Base);
  for (const TCommitStep& s : Steps) AddRecord(bytes, std::string(1, s.Kind), s.Index, s.Entry);
  return bytes;
}

int RollBack(int FolderFd, int StagingFd, const std::vector<TCommitStep>& Steps,
             const std::string& Folder, std::vector<char>& Failed) {
  int error = 0;
  for (size_t i = 0; i < Steps.size(); ++i) {
    const TCommitStep& s = Steps[i];
    struct stat st {};
    const int done = Guarded([&] {
      if (s.Kind == 'D') return 0;
      const int found = Look(StagingFd, s.Kind == 'R' ? s.Backup : s.Pending, st, s.Name);
      if (found < 0) return -1;
      if (s.Kind == 'R')
        return found == 1 ? Rename(StagingFd, s.Backup, FolderFd, s.Entry, s.Name) : 0;
      if (found == 1 || Unlink(FolderFd, s.Entry, s.Name) == 0 || errno == ENOENT) return 0;
      return -1;
    });
    if (done == 0) continue;
    if (error == 0) error = errno;
    Failed[i] = 1;
  }
  if (Guarded([&] { return SyncFolder(FolderFd, Folder); }) != 0 && error == 0) error = errno;
  return error;
}

std::string KeptText(const std::vector<TCommitStep>& Steps, const std::vector<char>& Failed,
                     const std::string& Path) {
  std::string kept;
  for (size_t i = 0; i < Steps.size(); ++i)
    if (Failed[i] && Steps[i].Kind == 'R')
      kept += (kept.empty() ? "" : ", ") + ("the earlier \"" + Steps[i].Name + "\" is kept as \"" +
                                            Path + "/" + Steps[i].Backup + "\"");
  return kept;
}

std::vector<std::string> RecoverCommit(int FolderFd, const std::string& Folder,
                                       const std::string& Staging, const std::string& Base,
                                       TBaseFiles Files) {
  const TFd left(OpenLeftStaging(FolderFd, Folder, Staging));
  const int staging = left.Get();
  if (staging < 0) return {};
  const std::string path = Folder + "/" + Staging;
  std::vector<std::string> lines;
  std::string bytes, recorded;
  std::vector<TCommitStep> steps;
  const bool journal = ReadJournal(staging, Folder, path, bytes);
  if (journal) {
    if (!ParseJournal(bytes, Folder, recorded, steps))
      NotMadeHere(Folder, path + "/" + JournalEntry, "not a journal this suite writes");
    CheckJournal(Folder, path + "/" + JournalEntry, Staging, recorded, steps, Files);
  }
  CheckEntries(staging, Folder, path);
  const std::string base = BaseHere(Folder, recorded);
  struct stat st {};
  const int undo = journal ? Look(staging, UndoEntry, st, path + "/" + UndoEntry) : 0;
  if (undo < 0) CannotCheck(Folder, path + "/" + UndoEntry);
  std::string done;
  if (journal && undo == 0) {
    RollForward(FolderFd, staging, steps, Folder, path, lines);
    done = "the interrupted commit of the results of \"" + base + "\" was finished";
  } else if (journal) {
    std::vector<char> failed(steps.size());
    if (const int error = RollBack(FolderFd, staging, steps, Folder, failed)) {
      // a failed step without an earlier file to keep (or the sync) has nothing to name
      const std::string kept = KeptText(steps, failed, path);
      CannotWriteIn(Folder, "the earlier results cannot be restored (" + ErrnoText(error) + ")" +
                                (kept.empty() ? "" : "; " + kept));
    }
    done = "the interrupted commit of the results of \"" + base +
           "\" was undone; the earlier results are back";
  }
  const std::string leftover = "\"" + path + "\", left by a run that did not commit,";
  if (!RemoveStaging(FolderFd, staging, Staging, Folder)) {
    // the journal goes first: what stays is a leftover, or a journal whose steps are done
    const std::string what = journal ? done + ", but \"" + path + "\"" : leftover;
    CannotWriteIn(Folder, what + " cannot be removed (" + ErrnoText() + "); the next run of \"" +
                              Base + "\" removes it");
  }
  if (!journal) done = leftover + " was removed";
  lines.push_back("WARNING: " + done);
  return lines;
}

} // namespace pardel
