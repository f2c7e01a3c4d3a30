#include "uresultslock.h"

#include "ucommitcalls.h"

#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pardel {

// The lock's file, made when it is not there; what is at its name must be a lock this suite
// made. An open that fails on a name this user may create is the folder's fault.
int TResultsLock::Open() const {
  TFd fd(OpenIn(FolderFd_, Entry_, O_RDWR | O_CREAT, 0666, Path_));
  if (fd.Get() < 0) {
    const int error = errno;
    struct stat named {};
    if (Look(FolderFd_, Entry_, named, Path_) == 1) {
      const std::string why = NotOwnFile(named, 0);
      if (!why.empty()) NotMadeHere(Folder_, Path_, why);
    }
    CannotWriteIn(Folder_, ErrorText(error));
  }
  struct stat held {};
  const std::string why = StatOf(fd.Get(), held, Path_) == 0 ? NotOwnFile(held, 0) : ErrnoText();
  if (!why.empty()) NotMadeHere(Folder_, Path_, why);
  return fd.Release();
}

// The file may be removed by the run that held it just before this one took it, so the lock
// taken must still be the file of that name.
TResultsLock::TResultsLock(int FolderFd, const std::string& Folder, const std::string& Entry,
                           const std::string& Base)
    : FolderFd_(FolderFd), Folder_(Folder), Entry_(Entry), Path_(Folder + "/" + Entry) {
  for (;;) {
    TFd fd(Open());
    if (Take(fd.Get(), Base)) {
      Fd_ = fd.Release();
      return;
    }
  }
}

// True when the lock fd, taken, is still the file of the lock's name; refuses one that another
// run holds.
bool TResultsLock::Take(int Fd, const std::string& Base) const {
  if (Call("flock", Path_, [&] { return flock(Fd, LOCK_EX | LOCK_NB); }) != 0) {
    if (errno == EWOULDBLOCK)
      throw std::runtime_error("ERROR: another run is writing the results of \"" + Base +
                               "\"; start this one when it has ended");
    CannotWriteIn(Folder_, ErrnoText());
  }
  struct stat held {
  }, named{};
  const int found = StatOf(Fd, held, Path_) == 0 ? Look(FolderFd_, Entry_, named, Path_) : -1;
  if (found < 0) CannotWriteIn(Folder_, ErrnoText());
  return found == 1 && SameFile(held, named);
}

TResultsLock::~TResultsLock() {
  if (Fd_ >= 0) close(Fd_);
}

void TResultsLock::Release() noexcept {
  if (Fd_ < 0) return;
  try {
    Unlink(FolderFd_, Entry_, Path_);
  } catch (...) {
    // the file stays, free, as after a killed run
  }
  close(Fd_);
  Fd_ = -1;
}

} // namespace pardel
