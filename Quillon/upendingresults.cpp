#include "upendingresults.h"

#include "UGTMResults.h"
#include "ustrlist.h"
#include "usysutils.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace pardel {

namespace {

using TStep = TCommitStep;

// The folder of a file name: the part before its last '/', "." when it has none.
std::string FolderOf(const std::string& FileName) {
  const size_t slash = FileName.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : FileName.substr(0, slash);
}

[[noreturn]] void CannotReplace(const std::string& Name) {
  throw std::runtime_error("ERROR: cannot replace the result file \"" + Name +
                           "\": " + ErrnoText());
}

[[noreturn]] void CannotWriteResult(const std::string& Name) {
  throw std::runtime_error("ERROR: cannot write the result file \"" + Name + "\": " + ErrnoText());
}

bool WriteAll(int Fd, std::string_view Bytes, const std::string& Name) {
  return Call("write", Name, [&] { return WriteFully(Fd, Bytes) ? 0 : -1; }) == 0;
}

// A copy of the earlier file Entry as Backup, of its mode, synced, where the file system has no
// links.
int CopyBackup(int FolderFd, const std::string& Entry, int StagingFd, const std::string& Backup,
               const std::string& Name) {
  const TFd from(OpenIn(FolderFd, Entry, O_RDONLY, 0, Name));
  struct stat st {};
  if (from.Get() < 0 || StatOf(from.Get(), st, Name) != 0) return -1;
  const TFd to(OpenIn(StagingFd, Backup, O_WRONLY | O_CREAT | O_EXCL, 0600, Name));
  // the earlier file's own mode, which an undo puts back and the umask would narrow
  if (to.Get() < 0 ||
      Call("fchmod", Name, [&] { return fchmod(to.Get(), st.st_mode & 07777); }) != 0)
    return -1;
  char buffer[65536];
  for (ssize_t n;
       (n = Call("read", Name, [&] { return read(from.Get(), buffer, sizeof buffer); })) != 0;)
    if (n < 0 || !WriteAll(to.Get(), {buffer, static_cast<size_t>(n)}, Name)) return -1;
  return Sync(to.Get(), Name);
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
  return CopyBackup(FolderFd, Entry, StagingFd, Backup, Name);
}

// Refuses an entry of the folder longer than its file system allows, naming Name.
void CheckLength(int FolderFd, const std::string& Folder, const std::string& Entry,
                 const std::string& Name) {
  const long most = fpathconf(FolderFd, _PC_NAME_MAX);
  if (most > 0 && Entry.size() > static_cast<size_t>(most))
    CannotWriteIn(Folder, "\"" + Name + "\": " + ErrnoText(ENAMETOOLONG));
}

[[noreturn]] void CannotWriteFile(const std::string& Name) {
  throw EInOutError("Unable to write file \"" + Name + "\" (" + std::strerror(errno) + ")");
}

} // namespace

void TFileSink::Append(std::string_view Bytes) {
  if (!WriteFully(Fd, Bytes)) CannotWriteFile(Name);
}

void TFileSink::Replace(std::string_view Bytes) {
  if (ftruncate(Fd, 0) != 0 || lseek(Fd, 0, SEEK_SET) != 0) CannotWriteFile(Name);
  Append(Bytes);
}

// The folder is checked through the descriptor opened, so that what is checked is what is used.
TPendingResults::TPendingResults(const std::string& Base, std::vector<std::string> Earlier,
                                 const std::vector<std::string>& Writes, const std::string& Kept,
                                 TBaseFiles Files, TRunLog& Log)
    : Base_(Base), Folder_(FolderOf(Earlier.front())), Files_(Files), Earlier_(std::move(Earlier)) {
  const std::string stem = EntryOf(ResultFileName(Base, ""));
  // the lock's name is no longer than the base's R.svm
  Names_ = {Folder_, "." + stem + ".lck", "." + stem + ".run"};
  UnknownLeft_ = UnknownLeftText(Names_, Base_);
  NoMemory_ =
      std::runtime_error("ERROR: not enough memory to write the results of \"" + Base_ + "\"");
  OutOfMemory_ = std::runtime_error(NoMemory_.what() + ("; " + UnknownLeft_));
  // a run that does not hold the lock cannot know what is left
  Unheld_ = std::runtime_error(NoMemory_.what() + (", so " + NotKnownText(Base_)));
  try {
    FolderFd_.Reset(Call("open", Folder_, [&] {
      return open(Folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }));
  } catch (const std::bad_alloc&) {
    throw Unheld_;
  }
  if (FolderFd_.Get() < 0)
    CannotWriteIn(Folder_, errno == ENOENT    ? "no such folder"
                           : errno == ENOTDIR ? "not a folder"
                                              : UnreadText(Folder_, "opened", Base_));
  struct stat folder {};
  try {
    for (const std::string& name : Writes) CheckLength(Fd(), Folder_, EntryOf(name), name);
    // the hidden names are the base's to the user
    for (const std::string& entry : {Names_.Lock, Names_.Staging})
      CheckLength(Fd(), Folder_, entry, Base_);
    Lock_.emplace(Fd(), Folder_, Names_.Lock, Base_);
    if (Lock_->Found()) LogShown(Log, "WARNING: " + LockTakenText(Names_));
    if (StatOf(FolderFd_.Get(), folder, Folder_) != 0) CannotWriteIn(Folder_, ErrnoText());
    RecoverCommit(Fd(), Names_, Files_, [&](const std::string& Line) { LogShown(Log, Line); });
    CheckNames(folder, Kept);
    Staging_.emplace(Fd(), Folder_, Names_.Staging);
    Staging_->Make(Writes.size());
    for (const std::string& name : Writes) Pending_.push_back({name, EntryOf(name), {}});
  } catch (...) {
    Fail();
  }
}

// Refuses an earlier file that is a folder or, in a shared folder (sticky bit), where only the
// owner of a file or of the folder may replace it, another user's; and a model file to keep
// that may not be written over.
void TPendingResults::CheckNames(const struct stat& Folder, const std::string& Kept) const {
  std::vector<std::string> names = Earlier_;
  if (!Kept.empty()) names.push_back(Kept);
  const uid_t me = geteuid();
  const bool shared = (Folder.st_mode & S_ISVTX) && me != 0 && Folder.st_uid != me;
  for (const std::string& name : names) {
    struct stat st {};
    const int found = Look(Fd(), EntryOf(name), st, name);
    if (found < 0) CannotWriteIn(Folder_, "\"" + name + "\": " + ErrnoText());
    if (found == 0) continue;
    if (S_ISDIR(st.st_mode)) CannotWriteIn(Folder_, "\"" + name + "\" is a folder");
    if (shared && st.st_uid != me)
      CannotWriteIn(Folder_, "\"" + name + "\" belongs to another user");
    if (name != Kept ||
        Call("access", name, [&] { return faccessat(Fd(), EntryOf(name).c_str(), W_OK, 0); }) == 0)
      continue;
    if (errno == EACCES || errno == EROFS) CannotWriteIn(Folder_, "\"" + Kept + "\" is read-only");
    CannotWriteIn(Folder_, "\"" + name + "\": " + ErrnoText());
  }
}

void TPendingResults::Abandon() noexcept {
  if (Staging_ && !Done_) Guarded([&] { return Staging_->Remove() ? 0 : -1; });
  Done_ = true;
  if (Staging_) Staging_->ClosePending();
  if (Lock_) Lock_->Release();
}

// What the next run does with what is left of the base, read afresh. A journal whose rename
// was never synced may be lost with it.
std::string TPendingResults::NextRun() const {
  const TLeftState left = ReadLeft(Fd(), Names_, Files_, true);
  if (JournalUnsynced_ && left.Kind == TLeftState::Commit) return UnsyncedText(Names_, Base_);
  return NextRunText(left, Names_, Base_);
}

// A run that does not hold the lock says nothing of what is left: that is the holder's.
void TPendingResults::Fail() {
  const bool held = Lock_.has_value();
  Abandon();
  const std::exception_ptr error = std::current_exception();
  try {
    const std::string next = held ? NextRun() : "";
    try {
      std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
      if (!held) throw Unheld_;
      throw std::runtime_error(NoMemory_.what() + (next.empty() ? "" : "; " + next));
    } catch (const ENotMadeHere&) {
      throw;
    } catch (const EBaseBusy&) {
      throw;
    } catch (const std::exception& e) {
      if (next.empty()) throw;
      throw std::runtime_error(e.what() + ("; " + next));
    }
  } catch (const std::bad_alloc&) {
    throw held ? OutOfMemory_ : Unheld_;
  }
}

TByteSink& TPendingResults::File(const std::string& FileName) {
  for (size_t i = 0; i < Pending_.size(); ++i)
    if (Pending_[i].Name == FileName) {
      return Pending_[i].Sink.emplace(Staging_->Pending(i), FileName);
    }
  throw std::logic_error("the result file \"" + FileName + "\" was not made before the run");
}

// Only "no such file" means that an earlier file is not there; any other answer of a check
// stops the commit before it replaces anything.
std::vector<TStep> TPendingResults::Plan() const {
  std::vector<TStep> steps;
  for (size_t i = 0; i < Pending_.size(); ++i) {
    const TPending& p = Pending_[i];
    if (!p.Sink) continue; // never written
    struct stat st {};
    const int found = Look(Fd(), p.Entry, st, p.Name);
    if (found < 0) CannotReplace(p.Name);
    steps.push_back(MakeStep(found ? 'R' : 'N', i, p.Entry, p.Name));
    steps.back().Mode = st.st_mode;
  }
  for (const std::string& name : Earlier_) {
    const std::string entry = EntryOf(name);
    if (std::any_of(steps.begin(), steps.end(), [&](const TStep& s) { return s.Entry == entry; }))
      continue;
    struct stat st {};
    const int found = Look(Fd(), entry, st, name);
    if (found < 0) CannotReplace(name);
    if (found) steps.push_back(MakeStep('D', 0, entry, name));
  }
  return steps;
}

// Before the first rename: each new file given the mode of the earlier file it replaces and
// synced, each earlier file it replaces linked into the staging folder and the link's identity
// kept for the journal, then the journal written and synced under a temporary name. A failure
// here replaces nothing.
void TPendingResults::Prepare(std::vector<TStep>& Steps) {
  const int staging = Staging_->Fd();
  for (TStep& s : Steps) {
    if (s.Kind == 'D') continue;
    const int fd = Staging_->Pending(s.Index);
    if (s.Kind == 'R' && S_ISREG(s.Mode) &&
        Call("fchmod", s.Name, [&] { return fchmod(fd, s.Mode & 07777); }) != 0)
      CannotReplace(s.Name);
    if (Sync(fd, s.Name) != 0) CannotWriteResult(s.Name);
    if (s.Kind != 'R') continue;
    struct stat st {};
    if (Backup(Fd(), s.Entry, staging, s.Backup, s.Name) != 0 ||
        Look(staging, s.Backup, st, s.Name) != 1)
      CannotReplace(s.Name);
    s.Known = true;
    s.Device = st.st_dev;
    s.Inode = st.st_ino;
  }
  const std::string journal = Staging_->Path() + "/" + JournalEntry;
  const TFd fd(OpenIn(staging, JournalTemp, O_WRONLY | O_CREAT | O_TRUNC, 0600, journal));
  if (fd.Get() < 0 || !WriteAll(fd.Get(), JournalBytes(Base_, Steps), journal) ||
      Sync(fd.Get(), journal) != 0)
    CannotWriteIn(Folder_, ErrnoText());
}

// The journal put in place and synced, then each new file renamed over its result. A journal
// that could not be put in place has placed nothing: that is a failure before the commit, and
// the staging folder goes. From the journal's rename on, a failure, a failed allocation
// included, is undone.
void TPendingResults::Place(const std::vector<TStep>& Steps) {
  const int staging = Staging_->Fd();
  const std::string& path = Staging_->Path();
  if (Guarded([&] {
        return Rename(staging, JournalTemp, staging, JournalEntry, path + "/" + JournalEntry);
      }) != 0)
    CannotWriteIn(Folder_, ErrnoText());
  if (Guarded([&] { return SyncFolder(staging, path); }) != 0) {
    JournalUnsynced_ = true;
    Undo(Steps, Steps.size(), errno);
  }
  for (size_t i = 0; i < Steps.size() && Steps[i].Kind != 'D'; ++i) {
    const TStep& s = Steps[i];
    if (Guarded([&] { return Rename(staging, s.Pending, Fd(), s.Entry, s.Name); }) != 0)
      Undo(Steps, i, errno);
  }
}

// The undo is marked in the journal's folder, and the mark synced, before its first step: a
// run stopped meanwhile completes the undo, never the commit. A mark that cannot be made
// leaves the journal alone, which the next run finishes; one made but not synced is there for
// the next run, which completes the undo. An undo that completes leaves the staging folder to
// Abandon, one that does not leaves it for the next run. Failed: the step that failed,
// Steps.size() for the journal's sync.
void TPendingResults::Undo(const std::vector<TStep>& Steps, size_t Failed, int Error) {
  const int staging = Staging_->Fd();
  const std::string& path = Staging_->Path();
  const bool marked =
      Guarded([&] {
        const TFd fd(OpenIn(staging, UndoEntry, O_WRONLY | O_CREAT, 0600, path + "/" + UndoEntry));
        return fd.Get() >= 0 ? SyncFolder(staging, path) : -1;
      }) == 0;
  // the mark's sync makes the journal's rename durable too
  JournalUnsynced_ = JournalUnsynced_ && !marked;
  std::vector<TStep> lost;
  Done_ = !marked || RollBack(Fd(), staging, Steps, Folder_, lost) != 0 || !lost.empty();
  if (Failed < Steps.size())
    throw std::runtime_error("ERROR: cannot write the result file \"" + Steps[Failed].Name +
                             "\": " + ErrnoText(Error));
  CannotWriteIn(Folder_, ErrnoText(Error));
}

// Once every result is placed: the earlier files without replacement deleted, the folder
// synced, and only then, when every delete is done, the staging folder removed, its journal
// last. Nothing here throws or stops the rest: DeleteErrors gets the error of each delete that
// failed. False, errno set, when the clean-up failed.
bool TPendingResults::Finish(const std::vector<TStep>& Steps,
                             std::vector<int>& DeleteErrors) noexcept {
  bool deleted = true;
  for (size_t i = 0; i < Steps.size(); ++i) {
    const TStep& s = Steps[i];
    if (s.Kind == 'D' && Guarded([&] { return Unlink(Fd(), s.Entry, s.Name); }) != 0 &&
        errno != ENOENT) {
      DeleteErrors[i] = errno;
      deleted = false;
    }
  }
  if (Guarded([&] { return SyncFolder(Fd(), Folder_); }) != 0) return false;
  return !deleted || Guarded([&] { return Staging_->Remove() ? 0 : -1; }) == 0;
}

// The "deleted" lines, then, when the run leaves anything, what the next run does with it.
void TPendingResults::LogDeleted(const std::vector<TStep>& Steps,
                                 const std::vector<int>& DeleteErrors, int CleanError,
                                 int LockError, const std::string& Next, TRunLog& Log) const {
  for (const std::string& name : Earlier_)
    for (size_t i = 0; i < Steps.size(); ++i) {
      if (Steps[i].Name != name || Steps[i].Kind == 'N') continue;
      LogShown(Log,
               DeleteErrors[i] == 0 ? DeletedText(name) : NotDeletedText(name, DeleteErrors[i]));
    }
  if (Next.empty()) return;
  std::string why;
  if (CleanError != 0) why = "their commit could not be cleaned up (" + ErrnoText(CleanError) + ")";
  if (LockError != 0)
    why +=
        (why.empty() ? "" : " and ") + ("their lock \"" + Lock_->Path() +
                                        "\" could not be removed (" + ErrnoText(LockError) + ")");
  LogShown(Log, "WARNING: the results of \"" + Base_ + "\" are in place, but " + why +
                    (why.empty() ? "" : "; ") + Next);
}

// Every result is in place once Place returns: the run has succeeded. What it says when
// logging fails is made before the first placement, so that nothing after it needs memory.
void TPendingResults::Commit(TRunLog& Log) {
  std::vector<TStep> steps = Plan();
  std::vector<int> deleteErrors(steps.size());
  Prepare(steps);
  const std::string error = "ERROR: the results of \"" + Base_ +
                            "\" are in place, but what the run deleted could not be logged";
  const std::runtime_error unlogged[] = {std::runtime_error(error),
                                         std::runtime_error(error + "; " + UnknownLeft_)};
  Place(steps);
  const int cleanError = Finish(steps, deleteErrors) ? 0 : errno;
  Done_ = true;
  Staging_->ClosePending();
  const int lockError = Lock_->Release() ? 0 : errno;
  std::string next;
  const bool read = Guarded([&] {
                      next = NextRun();
                      return 0;
                    }) == 0;
  try {
    LogDeleted(steps, deleteErrors, cleanError, lockError, read ? next : UnknownLeft_, Log);
  } catch (...) {
    const bool left =
        cleanError != 0 || lockError != 0 ||
        std::any_of(deleteErrors.begin(), deleteErrors.end(), [](int e) { return e; });
    throw unlogged[left];
  }
}

} // namespace pardel
