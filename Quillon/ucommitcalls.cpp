/*
 * Wraps the POSIX calls used to lock, recover and commit results, each routed through the Call
 * gate so a test hook can fail it. Entries are opened and inspected relative to a folder
 * descriptor. TFd closes descriptors on every path, and the refusal helpers throw the shared error
 * messages.
 */
#include "ucommitcalls.h"

#include <cstring>
#include <memory>
#include <stdexcept>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace pardel {

// While null, Call goes straight to the system call.
TCommitHook CommitHook = nullptr;

void TFd::Close() noexcept {
  if (Fd_ < 0) return;
  // close may overwrite errno; it is restored so callers report the error that led here.
  const int error = errno;
  close(Fd_);
  errno = error;
  Fd_ = -1;
}

int Sync(int Fd, const std::string& Name) {
  return Call("fsync", Name, [&] { return fsync(Fd); });
}

int SyncFolder(int Fd, const std::string& Name) {
  // errno is read right after Sync fails, before any other call can change it.
  if (Sync(Fd, Name) == 0 || errno == EINVAL || errno == ENOTSUP) return 0;
  return -1;
}

int Rename(int FromFd, const std::string& From, int ToFd, const std::string& To,
           const std::string& Name) {
  return Call("rename", Name, [&] { return renameat(FromFd, From.c_str(), ToFd, To.c_str()); });
}

int Unlink(int Fd, const std::string& Entry, const std::string& Name) {
  return Call("unlink", Name, [&] { return unlinkat(Fd, Entry.c_str(), 0); });
}

int RemoveFolder(int Fd, const std::string& Entry, const std::string& Name) {
  return Call("rmdir", Name, [&] { return unlinkat(Fd, Entry.c_str(), AT_REMOVEDIR); });
}

int OpenIn(int Fd, const std::string& Entry, int Flags, mode_t Mode, const std::string& Name) {
  return Call("openat", Name, [&] {
    // O_NOFOLLOW fails on a link as the last component, O_NONBLOCK keeps opening a FIFO from
    // waiting for a writer, and O_CLOEXEC keeps the descriptor out of child programs.
    return openat(Fd, Entry.c_str(), Flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, Mode);
  });
}

int StatOf(int Fd, struct stat& St, const std::string& Name) {
  return Call("fstat", Name, [&] { return fstat(Fd, &St); });
}

int Look(int Fd, const std::string& Entry, struct stat& St, const std::string& Name) {
  // AT_SYMLINK_NOFOLLOW reports a link as a link, so NotOwnFile can refuse it.
  if (Call("fstatat", Name, [&] { return fstatat(Fd, Entry.c_str(), &St, AT_SYMLINK_NOFOLLOW); }) ==
      0)
    return 1;
  // a name too long for the folder cannot be in it
  return errno == ENOENT || errno == ENAMETOOLONG ? 0 : -1;
}

bool ReadAll(int Fd, size_t Most, std::string& Bytes, const std::string& Name) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = Call("read", Name, [&] { return read(Fd, buffer, sizeof buffer); });
    if (n < 0) return false;
    if (n == 0) return true;
    Bytes.append(buffer, static_cast<size_t>(n));
    // Checked after each append, so Bytes may exceed Most by up to 4095 bytes on failure: with
    // Most 100, the first 4096-byte read already fails with EFBIG. Bytes is appended to, not
    // cleared.
    if (Bytes.size() > Most) {
      errno = EFBIG;
      return false;
    }
  }
}

bool ListFolder(int Fd, std::vector<std::string>& Entries, const std::string& Name) {
  // A fresh descriptor of the folder because closedir closes the one fdopendir took, which leaves
  // the caller's Fd open.
  const int copy =
      Call("openat", Name, [&] { return openat(Fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (copy < 0) return false;
  // closed also when the seam throws
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(copy), closedir);
  // When fdopendir fails the copy is still ours, so it is closed here with errno kept.
  if (!dir) {
    const int error = errno;
    close(copy);
    errno = error;
    return false;
  }
  const int listed = Call("readdir", Name, [&] {
    // readdir returns null both at the end and on an error; only errno tells them apart.
    errno = 0;
    while (const dirent* e = readdir(dir.get()))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        Entries.push_back(e->d_name);
    return errno == 0 ? 0 : -1;
  });
  return listed == 0;
}

bool SameFile(const struct stat& A, const struct stat& B) {
  return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
}

std::string EntryOf(const std::string& FileName) {
  const size_t slash = FileName.rfind('/');
  // A name with no slash is its own entry, and a trailing slash gives "".
  return slash == std::string::npos ? FileName : FileName.substr(slash + 1);
}

std::string ErrnoText(int Error) {
  return std::strerror(Error);
}

std::string ErrnoText() {
  return ErrnoText(errno);
}

void CannotWriteIn(const std::string& Folder, const std::string& Reason) {
  throw std::runtime_error("ERROR: cannot write the results in \"" + Folder + "\": " + Reason);
}

void NotMadeHere(const std::string& Folder, const std::string& Path, const std::string& Why) {
  throw ENotMadeHere("ERROR: cannot write the results in \"" + Folder + "\": \"" + Path +
                     "\" is not one this suite made (" + Why +
                     "); remove it if no run of yours is writing");
}

std::string NotOwnFile(const struct stat& St, off_t Most) {
  // The first failing check gives the reason, so another user's folder reports "a folder".
  if (S_ISLNK(St.st_mode)) return "a link";
  if (S_ISDIR(St.st_mode)) return "a folder";
  if (!S_ISREG(St.st_mode)) return "not a regular file";
  if (St.st_uid != geteuid()) return "another user's";
  // another name of the file, which a delete or a write here would reach through this one
  if (St.st_nlink > 1) return "a hard link";
  if (St.st_size > Most) return "larger than this suite makes it";
  // "" means the entry passed every check.
  return "";
}

} // namespace pardel
