// The system calls of the results' lock, recovery and commit, each through one gate that the
// test seam sees, and the refusals they share. Every entry is named relative to its folder's
// descriptor and never followed when it is a link.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <cerrno>
#include <sys/stat.h>
#include <sys/types.h>

namespace pardel {

// The test seam: every call that reads or changes the file system asks CommitHook first, when a
// test has set it (it is null otherwise), with the call's name ("fsync", "rename", "fstatat",
// ...) and the file's; a hook returning an errno makes the call fail with it, a hook may also
// throw or end the process. Calls that cannot change what a commit leaves (close, fpathconf,
// geteuid, fdopendir, closedir) and the result sink's writes do not ask it.
using TCommitHook = int (*)(const char* Call, const std::string& Name);
extern TCommitHook CommitHook;

// The gate: Do() again after a signal; -1 with errno set when the hook or the call fails. The
// call's own result type is kept (a read's ssize_t).
template <class FCall> auto Call(const char* What, const std::string& Name, FCall Do) {
  using TResult = decltype(Do());
  if (CommitHook)
    if (const int error = CommitHook(What, Name)) {
      errno = error;
      return TResult(-1);
    }
  TResult result;
  do result = Do();
  while (result < 0 && errno == EINTR);
  return result;
}

// Step() where no exception may skip what follows it: one (a failed allocation) is the step's
// failure, with errno ENOMEM.
template <class FStep> int Guarded(FStep Step) noexcept {
  try {
    return Step();
  } catch (...) {
    errno = ENOMEM;
    return -1;
  }
}

// A descriptor closed when it goes, errno kept: an error path that throws leaks none.
class TFd {
public:
  explicit TFd(int Fd = -1) noexcept : Fd_(Fd) {}
  ~TFd() { Close(); }
  TFd(TFd&& Other) noexcept : Fd_(Other.Release()) {}
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  // Holds Fd, closing the descriptor held before.
  void Reset(int Fd) noexcept {
    Close();
    Fd_ = Fd;
  }

  int Get() const noexcept { return Fd_; }
  // The descriptor, now the caller's to close.
  int Release() noexcept { return std::exchange(Fd_, -1); }
  void Close() noexcept;

private:
  int Fd_;
};

int Sync(int Fd, const std::string& Name);
// A folder's sync. A file system that cannot sync a folder (EINVAL, ENOTSUP) orders its
// renames itself: there is nothing to wait for, so that counts as done everywhere.
int SyncFolder(int Fd, const std::string& Name);
int Rename(int FromFd, const std::string& From, int ToFd, const std::string& To,
           const std::string& Name);
int Unlink(int Fd, const std::string& Entry, const std::string& Name);
int RemoveFolder(int Fd, const std::string& Entry, const std::string& Name);
// Opens Entry of the folder Fd, never through a link, never blocking on a FIFO.
int OpenIn(int Fd, const std::string& Entry, int Flags, mode_t Mode, const std::string& Name);
int StatOf(int Fd, struct stat& St, const std::string& Name);
// Entry of the folder Fd, a link not followed: 1 when it is there (St filled), 0 when it is
// not (ENOENT, the only answer that means absent, or a name too long to be there), -1 with
// errno set when the check fails.
int Look(int Fd, const std::string& Entry, struct stat& St, const std::string& Name);
// The whole of the file Fd when it holds at most Most bytes; false with errno set when a read
// fails, EFBIG when it holds more.
bool ReadAll(int Fd, size_t Most, std::string& Bytes, const std::string& Name);
// The entries of the folder Fd, "." and ".." left out; false with errno set on an error.
bool ListFolder(int Fd, std::vector<std::string>& Entries, const std::string& Name);

// Whether A and B are the same file: what was checked is what was opened.
bool SameFile(const struct stat& A, const struct stat& B);

// The name of FileName in its folder: the part after its last '/'.
std::string EntryOf(const std::string& FileName);

// The system's text of errno, or of the errno Error.
std::string ErrnoText();
std::string ErrnoText(int Error);
// "ERROR: cannot write the results in "<Folder>": <Reason>".
[[noreturn]] void CannotWriteIn(const std::string& Folder, const std::string& Reason);
// The refusal of what this suite did not make at Path, Why saying what it is: ""<Path>" is not
// one this suite made (<Why>); remove it if no run of yours is writing". Nothing of it is touched.
// (ENotMadeHere: the refusal says all there is to say of what is left.)
struct ENotMadeHere : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// The refusal of a base that another run holds: what is there is that run's.
struct EBaseBusy : std::runtime_error {
  using std::runtime_error::runtime_error;
};
[[noreturn]] void NotMadeHere(const std::string& Folder, const std::string& Path,
                              const std::string& Why);
// Why the entry St is not a regular file of this user of one name and at most Most bytes ("a
// link", "a folder", "another user's", "a hard link", ...), "" when it is.
std::string NotOwnFile(const struct stat& St, off_t Most);

} // namespace pardel
