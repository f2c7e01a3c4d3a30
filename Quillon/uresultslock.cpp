#include "uresultslock.h"

#include "ucommitplan.h"

#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pardel {

namespace {

// Another run may remove the lock between this one's open and its lock, and a new run make it
// again: a name replaced this often is not that.
const int Attempts = 16;

} // namespace

// A run that does not hold the lock cannot know what the next run finds.
void TResultsLock::Unchecked() const {
  CannotWriteIn(Folder_, UnreadText(Path_, "checked", Base_));
}

// The lock's file, checked by its name first, then made when it is not there, or opened; the
// file opened is checked too. -1 when another run made or removed it meanwhile. Made: whether
// this run made it.
int TResultsLock::Open(bool& Made) const {
  struct stat named {
  }, held{};
  const int found = Look(FolderFd_, Entry_, named, Path_);
  if (found < 0) Unchecked();
  std::string why = found ? NotOwnFile(named, 0) : "";
  if (!why.empty()) NotMadeHere(Folder_, Path_, why);
  TFd fd(OpenIn(FolderFd_, Entry_, found ? O_RDWR : O_RDWR | O_CREAT | O_EXCL, 0666, Path_));
  if (fd.Get() < 0) {
    if (errno == (found ? ENOENT : EEXIST)) return -1;
    CannotWriteIn(Folder_, ErrnoText());
  }
  Made = !found;
  if (StatOf(fd.Get(), held, Path_) != 0) Unchecked();
  why = NotOwnFile(held, 0);
  if (!why.empty()) NotMadeHere(Folder_, Path_, why);
  return fd.Release();
}

// The file may be removed by the run that held it just before this one took it, so the lock
// taken must still be the file of that name.
TResultsLock::TResultsLock(int FolderFd, const std::string& Folder, const std::string& Entry,
                           const std::string& Base)
    : FolderFd_(FolderFd), Folder_(Folder), Entry_(Entry), Path_(Folder + "/" + Entry),
      Base_(Base) {
  for (int attempt = 0; attempt < Attempts; ++attempt) {
    bool made = false;
    TFd fd(Open(made));
    if (fd.Get() >= 0 && Take(fd.Get())) {
      Fd_.Reset(fd.Release());
      Found_ = !made;
      return;
    }
  }
  CannotWriteIn(Folder_,
                "\"" + Path_ + "\" cannot be checked: it is replaced each time it is opened");
}

// True when the lock fd, taken, is still the file of the lock's name; refuses one that another
// run holds, which is that run's file, not one this run made.
bool TResultsLock::Take(int Fd) const {
  if (Call("flock", Path_, [&] { return flock(Fd, LOCK_EX | LOCK_NB); }) != 0) {
    if (errno == EWOULDBLOCK)
      throw EBaseBusy("ERROR: another run is writing the results of \"" + Base_ +
                      "\"; start this one when it has ended");
    Unchecked();
  }
  struct stat held {
  }, named{};
  if (StatOf(Fd, held, Path_) != 0) Unchecked();
  const int found = Look(FolderFd_, Entry_, named, Path_);
  if (found < 0) Unchecked();
  return found == 1 && SameFile(held, named);
}

bool TResultsLock::Release() noexcept {
  if (Fd_.Get() < 0) return true;
  const bool removed = Guarded([&] {
                         return Unlink(FolderFd_, Entry_, Path_) == 0 || errno == ENOENT ? 0 : -1;
                       }) == 0;
  Fd_.Close();
  return removed;
}

} // namespace pardel
