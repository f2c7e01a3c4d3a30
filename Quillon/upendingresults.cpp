#include "upendingresults.h"

#include "UGTMResults.h"
#include "ustrlist.h"
#include "usysutils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pardel {

TCommitHook CommitHook = nullptr;

// One step of a commit, as its journal records it: a new file renamed over a result that had
// no earlier file ('N') or over an earlier file kept meanwhile as "<Index>.old" ('R'), or an
// earlier file that has no replacement, deleted ('D'). The pending file is "<Index>".
struct TPendingResults::TStep {
  char Kind;
  size_t Index;
  std::string Entry; // the result's name in the folder
  std::string Name;  // the result's own name
};

namespace {

using TStep = TPendingResults::TStep;

const char JournalName[] = "journal";
const char JournalTemp[] = "journal.new";
const char UndoName[] = "undo";

std::string ErrnoText() {
  return std::strerror(errno);
}

[[noreturn]] void CannotWriteIn(const std::string& Folder, const std::string& Reason) {
  throw std::runtime_error("ERROR: cannot write the results in \"" + Folder + "\": " + Reason);
}

// The one gate of the commit's system calls, where CommitHook sees each.
template <class FCall> int Call(const char* What, const std::string& Name, FCall Do) {
  if (CommitHook)
    if (const int error = CommitHook(What, Name)) {
      errno = error;
      return -1;
    }
  int result;
  do result = Do();
  while (result < 0 && errno == EINTR);
  return result;
}

int Sync(int Fd, const std::string& Name) {
  return Call("fsync", Name, [&] { return fsync(Fd); });
}
int Rename(int FromFd, const std::string& From, int ToFd, const std::string& To,
           const std::string& Name) {
  return Call("rename", Name, [&] { return renameat(FromFd, From.c_str(), ToFd, To.c_str()); });
}
int Unlink(int Fd, const std::string& Entry, const std::string& Name) {
  return Call("unlink", Name, [&] { return unlinkat(Fd, Entry.c_str(), 0); });
}

bool Exists(int Fd, const std::string& Entry) {
  struct stat st {};
  return fstatat(Fd, Entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The folder of a file name: the part before its last '/', "." when it has none.
std::string FolderOf(const std::string& FileName) {
  const size_t slash = FileName.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : FileName.substr(0, slash);
}

std::string BaseName(const std::string& FileName) {
  const size_t slash = FileName.rfind('/');
  return slash == std::string::npos ? FileName : FileName.substr(slash + 1);
}

std::string PendingEntry(size_t Index) {
  return std::to_string(Index);
}
std::string BackupEntry(size_t Index) {
  return std::to_string(Index) + ".old";
}

bool WriteAll(int Fd, std::string_view Bytes, const std::string& Name) {
  return Call("write", Name, [&] { return WriteFully(Fd, Bytes) ? 0 : -1; }) == 0;
}

// The earlier file Entry kept as Backup in the staging folder: a hard link, or where the file
// system has none, a synced copy.
int Backup(int FolderFd, const std::string& Entry, int StagingFd, const std::string& Backup,
           const std::string& Name) {
  if (Call("link", Name,
           [&] { return linkat(FolderFd, Entry.c_str(), StagingFd, Backup.c_str(), 0); }) == 0)
    return 0;
  if (errno != EPERM && errno != EOPNOTSUPP && errno != EXDEV && errno != EMLINK && errno != ENOSYS)
    return -1;
  const int from = openat(FolderFd, Entry.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return -1;
  struct stat st {};
  if (fstat(from, &st) != 0) st.st_mode = 0600;
  const int to = Call("open", Name, [&] {
    return openat(StagingFd, Backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  st.st_mode & 07777);
  });
  bool copied = to >= 0;
  char buffer[65536];
  for (ssize_t n; copied && (n = read(from, buffer, sizeof buffer)) != 0;)
    copied = n > 0 && WriteAll(to, {buffer, static_cast<size_t>(n)}, Name);
  copied = copied && Sync(to, Name) == 0;
  const int error = errno;
  close(from);
  if (to >= 0) close(to);
  errno = error;
  return copied ? 0 : -1;
}

// Takes the base's lock, which the system releases when the process ends. The file may be
// removed by the run that held it just before this one took it, so the lock taken must still
// be the file of that name.
int TakeLock(int FolderFd, const std::string& Folder, const std::string& Lock,
             const std::string& Base) {
  for (;;) {
    const int fd = openat(FolderFd, Lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) CannotWriteIn(Folder, ErrnoText());
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      close(fd);
      if (error == EWOULDBLOCK)
        throw std::runtime_error("ERROR: another run is writing the results of \"" + Base +
                                 "\"; start this one when it has ended");
      CannotWriteIn(Folder, std::strerror(error));
    }
    struct stat held {
    }, named{};
    if (fstat(fd, &held) == 0 &&
        fstatat(FolderFd, Lock.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
      return fd;
    close(fd);
  }
}

std::string JournalBytes(const std::vector<TStep>& Steps) {
  std::string bytes;
  for (const TStep& s : Steps) {
    bytes += s.Kind;
    bytes += '\0';
    bytes += std::to_string(s.Index);
    bytes += '\0';
    bytes += s.Entry;
    bytes += '\0';
  }
  return bytes;
}

// A journal that is not one this suite wrote: nothing of it is done, and the staging folder
// with the earlier files it may keep is left as it is.
[[noreturn]] void RefuseJournal(const std::string& Folder) {
  CannotWriteIn(Folder, "the journal of an interrupted commit cannot be read; its folder is "
                        "left as it is");
}

char JournalKind(const std::string& Field, const std::string& Folder) {
  if (Field != "N" && Field != "R" && Field != "D") RefuseJournal(Folder);
  return Field[0];
}

size_t JournalIndex(const std::string& Field, const std::string& Folder) {
  if (Field.empty() || Field.size() > 6 ||
      !std::all_of(Field.begin(), Field.end(), [](char c) { return c >= '0' && c <= '9'; }))
    RefuseJournal(Folder);
  return std::stoul(Field);
}

// A result's name in the folder: never a path that leads out of it.
const std::string& JournalEntry(const std::string& Field, const std::string& Folder) {
  if (Field.empty() || Field == "." || Field == ".." || Field.find('/') != std::string::npos)
    RefuseJournal(Folder);
  return Field;
}

// The steps of the journal in the staging folder, or false when it has none.
bool ReadJournal(int StagingFd, const std::string& Folder, std::vector<TStep>& Steps) {
  const int fd = openat(StagingFd, JournalName, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  close(fd);
  std::vector<std::string> fields;
  for (size_t at = 0, end; (end = bytes.find('\0', at)) != std::string::npos; at = end + 1)
    fields.push_back(bytes.substr(at, end - at));
  if (fields.size() % 3 != 0 || (!bytes.empty() && bytes.back() != '\0')) RefuseJournal(Folder);
  for (size_t i = 0; i < fields.size(); i += 3) {
    const std::string& entry = fields[i + 2];
    Steps.push_back({JournalKind(fields[i], Folder), JournalIndex(fields[i + 1], Folder),
                     JournalEntry(entry, Folder), Folder + "/" + entry});
  }
  return true;
}

// Removes the staging folder: its journal first, so that a run stopped meanwhile finds
// leftovers, never a journal without the files it names.
void RemoveStaging(int FolderFd, int StagingFd, const std::string& Staging,
                   const std::string& Folder) {
  const std::string path = Folder + "/" + Staging + "/";
  Unlink(StagingFd, JournalName, path + JournalName);
  if (DIR* dir = fdopendir(dup(StagingFd))) {
    std::vector<std::string> entries;
    while (const dirent* e = readdir(dir))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        entries.push_back(e->d_name);
    closedir(dir);
    for (const std::string& e : entries) Unlink(StagingFd, e, path + e);
  }
  Call("rmdir", Folder + "/" + Staging,
       [&] { return unlinkat(FolderFd, Staging.c_str(), AT_REMOVEDIR); });
  Sync(FolderFd, Folder);
}

// What a commit that was stopped had done, finished from its journal: each new file still
// pending renamed over its result, the earlier files without replacement deleted.
void RollForward(int FolderFd, int StagingFd, const std::vector<TStep>& Steps,
                 const std::string& Folder, TRunLog& Log) {
  for (const TStep& s : Steps) {
    if (s.Kind == 'D') continue;
    const std::string pending = PendingEntry(s.Index);
    if (Exists(StagingFd, pending) && Rename(StagingFd, pending, FolderFd, s.Entry, s.Name) != 0)
      CannotWriteIn(Folder, "\"" + s.Name + "\" cannot be put in place: " + ErrnoText());
  }
  Sync(FolderFd, Folder);
  for (const TStep& s : Steps)
    if (s.Kind == 'D' && Unlink(FolderFd, s.Entry, s.Name) != 0 && errno != ENOENT)
      LogShown(Log, "WARNING: File " + s.Name + " could not be deleted (" + ErrnoText() + ")");
}

// An undo that was stopped or failed, completed: each earlier file back from its link, each
// new file that had no earlier one and was placed removed. False, errno set, when a step
// fails; Kept then gets the names of the hidden files that still keep earlier results.
bool RollBack(int FolderFd, int StagingFd, const std::vector<TStep>& Steps, size_t Placed,
              const std::string& Folder, const std::string& StagingPath, std::string& Kept) {
  int error = 0;
  for (size_t i = 0; i < std::min(Placed, Steps.size()); ++i) {
    const TStep& s = Steps[i];
    const std::string backup = BackupEntry(s.Index);
    bool failed = false;
    if (s.Kind == 'R' && Exists(StagingFd, backup))
      failed = Rename(StagingFd, backup, FolderFd, s.Entry, s.Name) != 0;
    else if (s.Kind == 'N' && !Exists(StagingFd, PendingEntry(s.Index)))
      failed = Unlink(FolderFd, s.Entry, s.Name) != 0 && errno != ENOENT;
    if (!failed) continue;
    error = errno;
    if (s.Kind == 'R')
      Kept += (Kept.empty() ? "" : ", ") +
              ("the earlier \"" + s.Name + "\" is kept as \"" + StagingPath + "/" + backup + "\"");
  }
  Sync(FolderFd, Folder);
  errno = error;
  return error == 0;
}

// The staging folder that an earlier run of the base left: a journal is a commit stopped
// before its end, finished (or its undo completed) and logged; without one, the run never
// reached its commit and what it left goes.
void Recover(int FolderFd, const std::string& Folder, const std::string& Staging,
             const std::string& Base, TRunLog& Log) {
  const int staging = openat(FolderFd, Staging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (staging < 0) {
    if (errno == ENOENT) return;
    CannotWriteIn(Folder, "\"" + Folder + "/" + Staging + "\": " + ErrnoText());
  }
  std::vector<TStep> steps;
  try {
    if (ReadJournal(staging, Folder, steps)) {
      std::string kept;
      if (!Exists(staging, UndoName)) {
        RollForward(FolderFd, staging, steps, Folder, Log);
        LogShown(Log,
                 "WARNING: the interrupted commit of the results of \"" + Base + "\" was finished");
      } else if (RollBack(FolderFd, staging, steps, steps.size(), Folder, Folder + "/" + Staging,
                          kept)) {
        LogShown(Log, "WARNING: the interrupted commit of the results of \"" + Base +
                          "\" was undone; the earlier results are back");
      } else {
        CannotWriteIn(Folder,
                      "the earlier results cannot be restored (" + ErrnoText() + "); " + kept);
      }
    }
  } catch (...) {
    close(staging);
    throw;
  }
  RemoveStaging(FolderFd, staging, Staging, Folder);
  close(staging);
}

// In a shared folder (sticky bit) only the owner of a file, or of the folder, may replace it.
void CheckReplaceable(const std::string& Folder, const struct stat& FolderStat,
                      const std::string& Name) {
  struct stat st {};
  const uid_t me = geteuid();
  if (!(FolderStat.st_mode & S_ISVTX) || me == 0 || FolderStat.st_uid == me ||
      lstat(Name.c_str(), &st) != 0 || st.st_uid == me)
    return;
  CannotWriteIn(Folder, "\"" + Name + "\" belongs to another user");
}

// Refuses a name of the folder longer than its file system allows.
void CheckLength(int FolderFd, const std::string& Folder, const std::string& Entry) {
  const long most = fpathconf(FolderFd, _PC_NAME_MAX);
  if (most > 0 && Entry.size() > static_cast<size_t>(most))
    CannotWriteIn(Folder, "\"" + Folder + "/" + Entry + "\": " + std::strerror(ENAMETOOLONG));
}

[[noreturn]] void CannotWriteFile(const std::string& Name) {
  throw EInOutError("Unable to write file \"" + Name + "\" (" + ErrnoText() + ")");
}

} // namespace

void TFileSink::Append(std::string_view Bytes) {
  if (!WriteFully(Fd, Bytes)) CannotWriteFile(Name);
}

void TFileSink::Replace(std::string_view Bytes) {
  if (ftruncate(Fd, 0) != 0 || lseek(Fd, 0, SEEK_SET) != 0) CannotWriteFile(Name);
  Append(Bytes);
}

TPendingResults::TPendingResults(const std::string& Base, std::vector<std::string> Earlier,
                                 const std::vector<std::string>& Writes, const std::string& Kept,
                                 TRunLog& Log)
    : Base_(Base), Folder_(FolderOf(Earlier.front())), Earlier_(std::move(Earlier)) {
  const std::string stem = BaseName(ResultFileName(Base, ""));
  Staging_ = "." + stem + ".run";
  Lock_ = "." + stem + ".lck"; // no longer than the base's R.svm, which every run writes
  struct stat folder {};
  if (stat(Folder_.c_str(), &folder) != 0) CannotWriteIn(Folder_, "no such folder");
  if (!S_ISDIR(folder.st_mode)) CannotWriteIn(Folder_, "not a folder");
  FolderFd_ = open(Folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (FolderFd_ < 0) CannotWriteIn(Folder_, ErrnoText());
  try {
    for (const std::string& entry : {Lock_, Staging_}) CheckLength(FolderFd_, Folder_, entry);
    for (const std::string& name : Writes) CheckLength(FolderFd_, Folder_, BaseName(name));
    LockFd_ = TakeLock(FolderFd_, Folder_, Lock_, Base_);
    Recover(FolderFd_, Folder_, Staging_, Base_, Log);
    std::vector<std::string> names = Earlier_;
    if (!Kept.empty()) names.push_back(Kept);
    for (const std::string& name : names) {
      struct stat st {};
      if (stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        CannotWriteIn(Folder_, "\"" + name + "\" is a folder");
      CheckReplaceable(Folder_, folder, name);
    }
    if (!Kept.empty() && access(Kept.c_str(), F_OK) == 0 && access(Kept.c_str(), W_OK) != 0)
      CannotWriteIn(Folder_, "\"" + Kept + "\" is read-only");
    MakePending(Writes);
  } catch (...) {
    Release();
    throw;
  }
}

void TPendingResults::MakePending(const std::vector<std::string>& Writes) {
  if (mkdirat(FolderFd_, Staging_.c_str(), 0700) != 0) CannotWriteIn(Folder_, ErrnoText());
  StagingFd_ = openat(FolderFd_, Staging_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (StagingFd_ < 0) CannotWriteIn(Folder_, ErrnoText());
  for (size_t i = 0; i < Writes.size(); ++i) {
    const int fd =
        openat(StagingFd_, PendingEntry(i).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) CannotWriteIn(Folder_, ErrnoText());
    Pending_.emplace_back(fd, Writes[i], BaseName(Writes[i]));
  }
}

TPendingResults::~TPendingResults() {
  Release();
}

void TPendingResults::Release() {
  ClosePending();
  if (StagingFd_ >= 0) {
    if (!KeepStaging_) RemoveStaging(FolderFd_, StagingFd_, Staging_, Folder_);
    close(StagingFd_);
    StagingFd_ = -1;
  }
  if (LockFd_ >= 0) {
    unlinkat(FolderFd_, Lock_.c_str(), 0); // while held: no other run can take it meanwhile
    close(LockFd_);
    LockFd_ = -1;
  }
  if (FolderFd_ >= 0) close(FolderFd_);
  FolderFd_ = -1;
}

void TPendingResults::ClosePending() {
  for (TPending& p : Pending_)
    if (p.Fd >= 0) close(std::exchange(p.Fd, -1));
}

TByteSink& TPendingResults::File(const std::string& FileName) {
  for (TPending& p : Pending_)
    if (p.Name == FileName) {
      p.Written = true;
      return p;
    }
  throw std::logic_error("the result file \"" + FileName + "\" was not made before the run");
}

std::vector<TStep> TPendingResults::Plan() const {
  std::vector<TStep> steps;
  for (size_t i = 0; i < Pending_.size(); ++i) {
    const TPending& p = Pending_[i];
    if (p.Written) steps.push_back({Exists(FolderFd_, p.Entry) ? 'R' : 'N', i, p.Entry, p.Name});
  }
  for (const std::string& name : Earlier_) {
    const std::string entry = BaseName(name);
    const bool replaced =
        std::any_of(steps.begin(), steps.end(), [&](const TStep& s) { return s.Entry == entry; });
    if (!replaced && Exists(FolderFd_, entry)) steps.push_back({'D', 0, entry, name});
  }
  return steps;
}

// Before the first rename: each new file synced, each earlier file it replaces linked into the
// staging folder, then the journal in place and synced. A failure here replaces nothing.
void TPendingResults::Prepare(const std::vector<TStep>& Steps) {
  for (const TStep& s : Steps) {
    if (s.Kind == 'D') continue;
    if (Sync(Pending_[s.Index].Fd, s.Name) != 0)
      throw std::runtime_error("ERROR: cannot write the result file \"" + s.Name +
                               "\": " + ErrnoText());
    if (s.Kind == 'R' && Backup(FolderFd_, s.Entry, StagingFd_, BackupEntry(s.Index), s.Name) != 0)
      throw std::runtime_error("ERROR: cannot replace the result file \"" + s.Name +
                               "\": " + ErrnoText());
  }
  const std::string journal = Folder_ + "/" + Staging_ + "/" + JournalName;
  const int fd = Call("open", journal, [&] {
    return openat(StagingFd_, JournalTemp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  });
  const std::string bytes = JournalBytes(Steps);
  bool written = fd >= 0 && WriteAll(fd, bytes, journal) && Sync(fd, journal) == 0;
  int error = errno;
  if (fd >= 0) close(fd);
  if (written) {
    written = Rename(StagingFd_, JournalTemp, StagingFd_, JournalName, journal) == 0 &&
              Sync(StagingFd_, Folder_ + "/" + Staging_) == 0;
    error = errno;
  }
  if (!written) CannotWriteIn(Folder_, "\"" + journal + "\": " + std::strerror(error));
}

void TPendingResults::Place(const std::vector<TStep>& Steps) {
  for (size_t i = 0; i < Steps.size() && Steps[i].Kind != 'D'; ++i) {
    const TStep& s = Steps[i];
    if (Rename(StagingFd_, PendingEntry(s.Index), FolderFd_, s.Entry, s.Name) != 0)
      Undo(Steps, i, "ERROR: cannot write the result file \"" + s.Name + "\": " + ErrnoText());
  }
  // The renames are done: a folder that cannot be synced is no reason to undo them.
  Sync(FolderFd_, Folder_);
}

void TPendingResults::Undo(const std::vector<TStep>& Steps, size_t Placed,
                           const std::string& Error) {
  const std::string staging = Folder_ + "/" + Staging_;
  const int mark = Call("open", staging + "/" + UndoName, [&] {
    return openat(StagingFd_, UndoName, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  });
  if (mark >= 0) close(mark);
  Sync(StagingFd_, staging);
  std::string kept;
  if (RollBack(FolderFd_, StagingFd_, Steps, Placed, Folder_, staging, kept))
    throw std::runtime_error(Error);
  KeepStaging_ = true;
  throw std::runtime_error(Error + "; " + kept + " until the next run of \"" + Base_ +
                           "\" restores it");
}

void TPendingResults::DeleteEarlier(const std::vector<TStep>& Steps, TRunLog& Log) {
  std::vector<std::string> failed(Steps.size());
  for (size_t i = 0; i < Steps.size(); ++i)
    if (Steps[i].Kind == 'D' && Unlink(FolderFd_, Steps[i].Entry, Steps[i].Name) != 0 &&
        errno != ENOENT)
      failed[i] = ErrnoText();
  // The staging folder's removal syncs the folder, the deletes with it; until then the journal
  // would have them done again.
  RemoveStaging(FolderFd_, StagingFd_, Staging_, Folder_);
  for (const std::string& name : Earlier_)
    for (size_t i = 0; i < Steps.size(); ++i) {
      if (Steps[i].Name != name || Steps[i].Kind == 'N') continue;
      LogShown(Log, failed[i].empty()
                        ? "WARNING: File " + name + " is deleted"
                        : "WARNING: File " + name + " could not be deleted (" + failed[i] + ")");
    }
}

void TPendingResults::Commit(TRunLog& Log) {
  const std::vector<TStep> steps = Plan();
  Prepare(steps);
  Place(steps);
  ClosePending();
  DeleteEarlier(steps, Log);
  close(StagingFd_);
  StagingFd_ = -1;
}

} // namespace pardel
