#include "ucommitplan.h"

#include "UGTMResults.h"
#include "ustagingfolder.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

namespace pardel {

TCommitStep MakeStep(char Kind, size_t Index, const std::string& Entry, const std::string& Name) {
  return {Kind, Index, Entry, Name, PendingEntry(Index), BackupEntry(Index)};
}

bool TCommitStep::IsBackup(const struct stat& St) const {
  return Known && St.st_dev == Device && St.st_ino == Inode;
}

namespace {

// The journal's first record names the base, each further one a step: kind, index and entry,
// each field ended by a NUL. A replacing step is followed by the identity of its link, as
// "<device>:<inode>" under the same index.
const char BaseKind[] = "B", IdentityKind[] = "I";
// A journal of this suite holds a base name and a dozen steps.
const off_t JournalMost = 65536;
const off_t AnyFileSize = std::numeric_limits<off_t>::max();

// Ends the reading: State holds why.
struct TStop {};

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

[[noreturn]] void Unread(TLeftState& State, const std::string& Path, const char* What) {
  State.Kind = TLeftState::Unreadable;
  State.Unread = "\"" + Path + "\" cannot be " + What + ": " + ErrnoText();
  throw TStop();
}

[[noreturn]] void NotMade(TLeftState& State, const std::string& Path, const std::string& Why) {
  State.Kind = TLeftState::NotMade;
  State.Path = Path;
  State.Why = Why;
  throw TStop();
}

// Why St is not a staging folder this suite made, "" when it is one.
std::string NotOwnFolder(const struct stat& St) {
  if (S_ISLNK(St.st_mode)) return "a link";
  if (!S_ISDIR(St.st_mode)) return "not a folder";
  if (St.st_uid != geteuid()) return "another user's";
  // a group folder's set-group-ID bit, which a new folder takes, opens it to no one
  if ((St.st_mode & 0777) != 0700) return "open to other users";
  return "";
}

// The staging folder opened, checked by its name and again once opened; false when there is
// none.
bool OpenStaging(int FolderFd, const TBaseNames& Names, TLeftState& State) {
  const std::string& path = State.Path;
  struct stat named {
  }, opened{};
  const int found = Look(FolderFd, Names.Staging, named, path);
  if (found == 0) return false;
  if (found < 0) Unread(State, path, "checked");
  std::string why = NotOwnFolder(named);
  if (!why.empty()) NotMade(State, path, why);
  State.Staging.Reset(OpenIn(FolderFd, Names.Staging, O_RDONLY | O_DIRECTORY, 0, path));
  if (State.Staging.Get() < 0) Unread(State, path, "opened");
  if (StatOf(State.Staging.Get(), opened, path) != 0) Unread(State, path, "checked");
  why = NotOwnFolder(opened);
  if (why.empty() && !SameFile(opened, named)) why = "replaced while it was checked";
  if (!why.empty()) NotMade(State, path, why);
  return true;
}

// The identity "<device>:<inode>" of the link of the replacing step just read, of index Index.
bool ParseIdentity(const std::string& Index, const std::string& Identity,
                   std::vector<TCommitStep>& Steps) {
  if (Steps.empty() || Steps.back().Kind != 'R' || Steps.back().Known ||
      std::to_string(Steps.back().Index) != Index)
    return false;
  TCommitStep& s = Steps.back();
  const char *at = Identity.data(), *end = at + Identity.size();
  const auto device = std::from_chars(at, end, s.Device);
  if (device.ec != std::errc() || device.ptr == end || *device.ptr != ':') return false;
  const auto inode = std::from_chars(device.ptr + 1, end, s.Inode);
  s.Known = inode.ec == std::errc() && inode.ptr == end && inode.ptr != device.ptr + 1;
  return s.Known;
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
    if (!IsNumber(fields[i + 1], 6) || entry.empty()) return false;
    if (kind == IdentityKind) {
      if (!ParseIdentity(fields[i + 1], entry, Steps)) return false;
      continue;
    }
    if (kind != "N" && kind != "R" && kind != "D") return false;
    Steps.push_back(MakeStep(kind[0], std::stoul(fields[i + 1]), entry, Folder + "/" + entry));
  }
  return true;
}

// Why a journal asks what no commit of its base writes, "" when it does not: another base than
// the staging folder's, a file the run of its base does not write, the model file deleted, an
// entry or a pending file twice, a pending file beyond those a run makes.
std::string WrongJournal(const std::string& Staging, const std::string& Base,
                         const std::vector<TCommitStep>& Steps, TBaseFiles Files) {
  const std::string stem = EntryOf(ResultFileName(Base, ""));
  if (Staging.size() != stem.size() + 5 || Staging.compare(1, stem.size(), stem) != 0)
    return "it is the journal of \"" + Base + "\"";
  std::vector<std::string> allowed;
  for (const std::string& name : Files.Names(Base)) allowed.push_back(EntryOf(name));
  const std::string model = EntryOf(Files.Model(Base));
  std::vector<std::string> entries;
  std::vector<size_t> indexes;
  for (const TCommitStep& s : Steps) {
    const std::string pending = "the pending file \"" + s.Pending + "\"";
    if (std::find(allowed.begin(), allowed.end(), s.Entry) == allowed.end())
      return "it names \"" + s.Entry + "\", which is not a result of \"" + Base + "\"";
    if (s.Kind == 'D' && s.Entry == model) return "it deletes the model file \"" + s.Entry + "\"";
    if (std::find(entries.begin(), entries.end(), s.Entry) != entries.end())
      return "it names \"" + s.Entry + "\" twice";
    if (s.Kind != 'D' && s.Index >= allowed.size())
      return "it names " + pending + ", which no run of \"" + Base + "\" makes";
    if (s.Kind != 'D' && std::find(indexes.begin(), indexes.end(), s.Index) != indexes.end())
      return "it names " + pending + " twice";
    entries.push_back(s.Entry);
    if (s.Kind != 'D') indexes.push_back(s.Index);
  }
  return "";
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

// The journal's steps and base, when the staging folder has one: false when it has none. A
// journal must be a regular file of this user of a journal's size, the one opened the one
// checked, and ask only what a commit of its base writes.
bool ReadJournal(const TBaseNames& Names, TBaseFiles Files, TLeftState& State) {
  const int staging = State.Staging.Get();
  const std::string journal = State.Path + "/" + JournalEntry;
  struct stat named {
  }, opened{};
  const int found = Look(staging, JournalEntry, named, journal);
  if (found == 0) return false;
  if (found < 0) Unread(State, journal, "checked");
  std::string why = NotOwnFile(named, JournalMost);
  if (!why.empty()) NotMade(State, journal, why);
  const TFd fd(OpenIn(staging, JournalEntry, O_RDONLY, 0, journal));
  if (fd.Get() < 0) Unread(State, journal, "opened");
  if (StatOf(fd.Get(), opened, journal) != 0) Unread(State, journal, "checked");
  if (!SameFile(opened, named)) NotMade(State, journal, "replaced while it was checked");
  std::string bytes, recorded;
  if (!ReadAll(fd.Get(), JournalMost, bytes, journal)) Unread(State, journal, "read");
  if (!ParseJournal(bytes, Names.Folder, recorded, State.Steps))
    NotMade(State, journal, "not a journal this suite writes");
  why = WrongJournal(Names.Staging, recorded, State.Steps, Files);
  if (!why.empty()) NotMade(State, journal, why);
  State.Recorded = BaseHere(Names.Folder, recorded);
  return true;
}

// Whether St, the entry Entry, is the link that keeps an earlier file: the one a replacing step
// of the journal records, whatever the earlier file is; where the journal records none (one
// without identities, or no journal), any name but a folder's that is not the file's only name,
// which its removal cannot lose, or a copy of this user's.
bool IsOwnBackup(const std::string& Entry, const struct stat& St, const TLeftState& State) {
  for (const TCommitStep& s : State.Steps)
    if (s.Kind == 'R' && s.Backup == Entry && s.Known) return s.IsBackup(St);
  if (Entry.size() < 5 || Entry.compare(Entry.size() - 4, 4, ".old") != 0) return false;
  const bool recorded = std::any_of(State.Steps.begin(), State.Steps.end(), [&](const auto& s) {
    return s.Kind == 'R' && s.Backup == Entry;
  });
  if (S_ISDIR(St.st_mode)) return false;
  return recorded || St.st_nlink > 1 || NotOwnFile(St, AnyFileSize).empty();
}

// The entries of the staging folder; refuses anything but regular files of this user of one
// name, and the links that keep earlier files, under the names this suite writes there.
std::vector<std::string> ReadEntries(TLeftState& State) {
  const int staging = State.Staging.Get();
  std::vector<std::string> entries, there;
  if (!ListFolder(staging, entries, State.Path)) Unread(State, State.Path, "read");
  for (const std::string& e : entries) {
    const std::string path = State.Path + "/" + e;
    struct stat st {};
    const int found = Look(staging, e, st, path);
    if (found < 0) Unread(State, path, "checked");
    if (found == 0) continue;
    std::string why = KnownEntry(e) && IsOwnBackup(e, st, State)
                          ? ""
                          : NotOwnFile(st, e == JournalEntry ? JournalMost : AnyFileSize);
    if (why.empty() && !KnownEntry(e)) why = "not a name this suite writes there";
    if (!why.empty()) NotMade(State, path, why);
    there.push_back(e);
  }
  return there;
}

bool Holds(const std::vector<std::string>& Entries, const std::string& Entry) {
  return std::find(Entries.begin(), Entries.end(), Entry) != Entries.end();
}

// The steps of an undo whose earlier file is not back: its link kept, its new file placed.
void ReadKept(const std::vector<std::string>& Entries, TLeftState& State) {
  for (const TCommitStep& s : State.Steps)
    if (s.Kind == 'R' && Holds(Entries, s.Backup) && !Holds(Entries, s.Pending))
      State.Kept.push_back(s);
}

void ReadStaging(int FolderFd, const TBaseNames& Names, TBaseFiles Files, TLeftState& State) {
  if (!OpenStaging(FolderFd, Names, State)) return;
  const bool journal = ReadJournal(Names, Files, State);
  const std::vector<std::string> entries = ReadEntries(State);
  struct stat st {};
  const std::string undo = State.Path + "/" + UndoEntry;
  const int undone = journal ? Look(State.Staging.Get(), UndoEntry, st, undo) : 0;
  if (undone < 0) Unread(State, undo, "checked");
  State.Kind = !journal      ? (entries.empty() ? TLeftState::Empty : TLeftState::Leftover)
               : undone == 1 ? TLeftState::Undo
                             : TLeftState::Commit;
  if (State.Kind == TLeftState::Undo) ReadKept(entries, State);
}

// "a", "a" and "b", "a", "b" and "c", each quoted.
std::string Listed(const std::vector<std::string>& Items) {
  std::string listed;
  for (size_t i = 0; i < Items.size(); ++i)
    listed += (i == 0 ? "\"" : i + 1 < Items.size() ? ", \"" : " and \"") + Items[i] + "\"";
  return listed;
}

std::string NextRun(const std::string& Base) {
  return "the next run of \"" + Base + "\"";
}

// The sentence on what the journal leaves to do.
std::string JournalText(const TLeftState& State, const std::string& Base) {
  if (State.Kind == TLeftState::Commit)
    return "the commit in \"" + State.Path + "\" is left, and " + NextRun(Base) + " finishes it";
  if (State.Kept.empty())
    return "the undo in \"" + State.Path + "\" is left, and " + NextRun(Base) + " completes it";
  std::string kept;
  for (const TCommitStep& s : State.Kept)
    kept += (kept.empty() ? "" : ", ") +
            ("the earlier \"" + s.Name + "\" is kept as \"" + State.Path + "/" + s.Backup + "\"");
  return kept + " until " + NextRun(Base) + " restores " + (State.Kept.size() == 1 ? "it" : "them");
}

} // namespace

std::string JournalBytes(const std::string& Base, const std::vector<TCommitStep>& Steps) {
  std::string bytes;
  AddRecord(bytes, BaseKind, 0, Base);
  for (const TCommitStep& s : Steps) {
    AddRecord(bytes, std::string(1, s.Kind), s.Index, s.Entry);
    if (s.Known)
      AddRecord(bytes, IdentityKind, s.Index,
                std::to_string(s.Device) + ":" + std::to_string(s.Inode));
  }
  return bytes;
}

TLeftState ReadLeft(int FolderFd, const TBaseNames& Names, TBaseFiles Files, bool WithLock) {
  TLeftState state;
  try {
    state.Path = Names.StagingPath();
    if (WithLock) {
      struct stat st {};
      const int found = Look(FolderFd, Names.Lock, st, Names.LockPath());
      if (found < 0) Unread(state, Names.LockPath(), "checked");
      state.LockLeft = found == 1;
    }
    ReadStaging(FolderFd, Names, Files, state);
  } catch (const TStop&) {
    state.Staging.Close();
  }
  return state;
}

std::string NextRunText(const TLeftState& State, const TBaseNames& Names, const std::string& Base) {
  switch (State.Kind) {
  case TLeftState::Unreadable:
    return State.Unread + ", so " + NotKnownText(Base);
  case TLeftState::NotMade:
    return "\"" + State.Path + "\" is not one this suite made (" + State.Why +
           "); remove it if no run of yours is writing";
  default:
    break;
  }
  std::vector<std::string> left, clauses;
  const bool removed = State.Kind == TLeftState::Leftover || State.Kind == TLeftState::Empty;
  if (removed) left.push_back(State.Path);
  if (State.LockLeft) left.push_back(Names.LockPath());
  if (State.Kind == TLeftState::Commit || State.Kind == TLeftState::Undo)
    clauses.push_back(JournalText(State, Base));
  if (!left.empty())
    clauses.push_back(Listed(left) + (left.size() == 1 ? " is" : " are") + " left, and " +
                      NextRun(Base) + " removes " + (left.size() == 1 ? "it" : "them"));
  std::string text;
  for (const std::string& c : clauses) text += (text.empty() ? "" : "; ") + c;
  return text;
}

std::string UnreadText(const std::string& Path, const char* What, const std::string& Base) {
  TLeftState state;
  try {
    Unread(state, Path, What);
  } catch (const TStop&) {
  }
  return NextRunText(state, {}, Base);
}

std::string NotKnownText(const std::string& Base) {
  return "what " + NextRun(Base) + " does is not known";
}

std::string UnsyncedText(const TBaseNames& Names, const std::string& Base) {
  const std::string staging = Listed({Names.StagingPath()});
  return "the commit in " + staging + " may be left, and " + NextRun(Base) +
         " finishes it; or, as the disk may have lost its journal, removes " + staging;
}

std::string UnknownLeftText(const TBaseNames& Names, const std::string& Base) {
  return Listed({Names.StagingPath(), Names.LockPath()}) + " may be left, and " + NextRun(Base) +
         " finishes or removes what is";
}

std::string LockTakenText(const TBaseNames& Names) {
  return Listed({Names.LockPath()}) + ", left by an earlier run, is removed when this run ends";
}

std::string LeftByText(const TLeftState& State) {
  return "\"" + State.Path + "\", left " +
         (State.Kind == TLeftState::Empty ? "empty by an earlier run"
                                          : "by a run that did not commit") +
         ",";
}

std::string FinishedText(const TLeftState& State) {
  return "the interrupted commit of the results of \"" + State.Recorded + "\" was finished";
}

std::string UndoneText(const TLeftState& State, const std::vector<TCommitStep>& Lost) {
  std::string text =
      "the interrupted commit of the results of \"" + State.Recorded + "\" was undone";
  if (Lost.empty()) return text + "; the earlier results are back";
  for (size_t i = 0; i < Lost.size(); ++i)
    text += (i == 0 ? ", but " : "; ") +
            ("the earlier \"" + Lost[i].Name + "\" cannot be restored: \"" + State.Path + "/" +
             Lost[i].Backup + "\", which kept it, is gone");
  return text;
}

std::string DeletedText(const std::string& Name) {
  return "WARNING: File " + Name + " is deleted";
}

std::string NotDeletedText(const std::string& Name, int Error) {
  return "WARNING: File " + Name + " could not be deleted (" + ErrnoText(Error) + ")";
}

} // namespace pardel
