#include "ustagingfolder.h"

#include "ucommitcalls.h"

#include <fcntl.h>
#include <unistd.h>

namespace pardel {

const char JournalEntry[] = "journal";
const char JournalTemp[] = "journal.new";
const char UndoEntry[] = "undo";

std::string PendingEntry(size_t Index) {
  return std::to_string(Index);
}

std::string BackupEntry(size_t Index) {
  return std::to_string(Index) + ".old";
}

namespace {

// Why St is not a staging folder this suite made, "" when it is one.
std::string NotOwnFolder(const struct stat& St) {
  if (S_ISLNK(St.st_mode)) return "a link";
  if (!S_ISDIR(St.st_mode)) return "not a folder";
  if (St.st_uid != geteuid()) return "another user's";
  if ((St.st_mode & 07777) != 0700) return "open to other users";
  return "";
}

} // namespace

int OpenLeftStaging(int FolderFd, const std::string& Folder, const std::string& Entry) {
  const std::string path = Folder + "/" + Entry;
  struct stat named {
  }, opened{};
  const int found = Look(FolderFd, Entry, named, path);
  if (found == 0) return -1;
  if (found < 0) CannotWriteIn(Folder, "\"" + path + "\" cannot be checked: " + ErrnoText());
  std::string why = NotOwnFolder(named);
  if (!why.empty()) NotMadeHere(Folder, path, why);
  TFd fd(OpenIn(FolderFd, Entry, O_RDONLY | O_DIRECTORY, 0, path));
  if (fd.Get() < 0) CannotWriteIn(Folder, "\"" + path + "\" cannot be opened: " + ErrnoText());
  why = StatOf(fd.Get(), opened, path) != 0 ? ErrnoText() : NotOwnFolder(opened);
  if (why.empty() && !SameFile(opened, named)) why = "replaced while it was checked";
  if (!why.empty()) NotMadeHere(Folder, path, why);
  return fd.Release();
}

bool RemoveStaging(int FolderFd, int StagingFd, const std::string& Entry,
                   const std::string& Folder) {
  const std::string path = Folder + "/" + Entry;
  if (Unlink(StagingFd, JournalEntry, path + "/" + JournalEntry) != 0 && errno != ENOENT)
    return false;
  std::vector<std::string> entries;
  if (!ListFolder(StagingFd, entries, path)) return false;
  for (const std::string& e : entries)
    if (Unlink(StagingFd, e, path + "/" + e) != 0 && errno != ENOENT) return false;
  return RemoveFolder(FolderFd, Entry, path) == 0 && SyncFolder(FolderFd, Folder) == 0;
}

TStagingFolder::TStagingFolder(int FolderFd, const std::string& Folder, const std::string& Entry,
                               size_t Count)
    : FolderFd_(FolderFd), Folder_(Folder), Entry_(Entry), Path_(Folder + "/" + Entry) {
  bool made = false;
  try {
    Make(Count, made);
  } catch (...) {
    // what cannot be removed is a leftover, which the next run removes
    Guarded([&] {
      if (Fd_ >= 0) return Remove() ? 0 : -1;
      return made ? RemoveFolder(FolderFd_, Entry_, Path_) : 0;
    });
    ClosePending();
    if (Fd_ >= 0) close(Fd_);
    throw;
  }
}

// The folder is synced into the results folder before its files count for anything.
void TStagingFolder::Make(size_t Count, bool& Made) {
  if (Call("mkdirat", Path_, [&] { return mkdirat(FolderFd_, Entry_.c_str(), 0700); }) != 0)
    CannotWriteIn(Folder_, ErrnoText());
  Made = true;
  Fd_ = OpenIn(FolderFd_, Entry_, O_RDONLY | O_DIRECTORY, 0, Path_);
  if (Fd_ < 0) CannotWriteIn(Folder_, ErrnoText());
  // the mode the user's umask may have narrowed
  if (Call("fchmod", Path_, [&] { return fchmod(Fd_, 0700); }) != 0 ||
      SyncFolder(FolderFd_, Folder_) != 0)
    CannotWriteIn(Folder_, ErrnoText());
  Pending_.reserve(Count);
  for (size_t i = 0; i < Count; ++i) {
    const std::string entry = PendingEntry(i);
    const int fd = OpenIn(Fd_, entry, O_WRONLY | O_CREAT | O_EXCL, 0666, Path_ + "/" + entry);
    if (fd < 0) CannotWriteIn(Folder_, ErrnoText());
    Pending_.push_back(fd);
  }
}

TStagingFolder::~TStagingFolder() {
  ClosePending();
  if (Fd_ >= 0) close(Fd_);
}

void TStagingFolder::ClosePending() noexcept {
  for (int& fd : Pending_)
    if (fd >= 0) {
      close(fd);
      fd = -1;
    }
}

bool TStagingFolder::Remove() {
  return RemoveStaging(FolderFd_, Fd_, Entry_, Folder_);
}

} // namespace pardel
