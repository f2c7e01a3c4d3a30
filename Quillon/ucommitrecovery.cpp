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

// Refuses a journal that names a file the run of its base does not write, or pending files
// twice, or that belongs to another base than the staging folder's.
void CheckJournal(const std::string& Folder, const std::string& Path, const std::string& Staging,
                  const std::string& Base, const std::vector<TCommitStep>& Steps,
                  TBaseNames Names) {
  const std::string stem = EntryOf(ResultFileName(Base, ""));
  if (Staging.size() != stem.size() + 5 || Staging.compare(1, stem.size(), stem) != 0)
    NotMadeHere(Folder, Path, "it is the journal of \"" + Base + "\"");
  std::vector<std::string> allowed;
  for (const std::string& name : Names(Base)) allowed.push_back(EntryOf(name));
  std::vector<std::string> entries;
  std::vector<size_t> indexes;
  for (const TCommitStep& s : Steps) {
    if (std::find(allowed.begin(), allowed.end(), s.Entry) == allowed.end())
      NotMadeHere(Folder, Path,
                  "it names \"" + s.Entry + "\", which is not a result of \"" + Base + "\"");
    const bool pending = s.Kind != 'D';
    if (std::find(entries.begin(), entries.end(), s.Entry) != entries.end() ||
        (pending && (s.Index >= allowed.size() ||
                     std::find(indexes.begin(), indexes.end(), s.Index) != indexes.end())))
      NotMadeHere(Folder, Path, "it names \"" + s.Entry + "\" twice");
    entries.push_back(s.Entry);
    if (pending) indexes.push_back(s.Index);
  }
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
    if (found < 0) CannotComplete(Folder, Path);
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
  if (found < 0) CannotComplete(Folder, Path);
  std::string why = NotOwnFile(named, JournalMost);
  if (!why.empty()) NotMadeHere(Folder, journal, why);
  const TFd fd(OpenIn(StagingFd, JournalEntry, O_RDONLY, 0, journal));
  if (fd.Get() < 0 || StatOf(fd.Get(), opened, journal) != 0 ||
      !ReadAll(fd.Get(), JournalMost, Bytes, journal))
    CannotComplete(Folder, Path);
  if (!SameFile(opened, named)) NotMadeHere(Folder, journal, "replaced while it was checked");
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
                                       const std::string& Staging, TBaseNames Names) {
  const TFd left(OpenLeftStaging(FolderFd, Folder, Staging));
  const int staging = left.Get();
  if (staging < 0) return {};
  const std::string path = Folder + "/" + Staging;
  std::vector<std::string> lines;
  std::string bytes, base;
  std::vector<TCommitStep> steps;
  const bool journal = ReadJournal(staging, Folder, path, bytes);
  if (journal) {
    if (!ParseJournal(bytes, Folder, base, steps))
      NotMadeHere(Folder, path + "/" + JournalEntry, "not a journal this suite writes");
    CheckJournal(Folder, path + "/" + JournalEntry, Staging, base, steps, Names);
  }
  CheckEntries(staging, Folder, path);
  struct stat st {};
  const int undo = journal ? Look(staging, UndoEntry, st, path + "/" + UndoEntry) : 0;
  if (undo < 0) CannotComplete(Folder, path);
  if (journal && undo == 0) {
    RollForward(FolderFd, staging, steps, Folder, path, lines);
    lines.push_back("WARNING: the interrupted commit of the results of \"" + base +
                    "\" was finished");
  } else if (journal) {
    std::vector<char> failed(steps.size());
    if (const int error = RollBack(FolderFd, staging, steps, Folder, failed)) {
      // a failed step without an earlier file to keep (or the sync) has nothing to name
      const std::string kept = KeptText(steps, failed, path);
      CannotWriteIn(Folder, "the earlier results cannot be restored (" + ErrorText(error) + ")" +
                                (kept.empty() ? "" : "; " + kept));
    }
    lines.push_back("WARNING: the interrupted commit of the results of \"" + base +
                    "\" was undone; the earlier results are back");
  }
  if (!RemoveStaging(FolderFd, staging, Staging, Folder)) CannotComplete(Folder, path);
  return lines;
}

} // namespace pardel
