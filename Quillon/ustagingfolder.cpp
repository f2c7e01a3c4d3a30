#include "ustagingfolder.h"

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
  if (found < 0) CannotCheck(Folder, path);
  std::string why = NotOwnFolder(named);
  if (!why.empty()) NotMadeHere(Folder, path, why);
  TFd fd(OpenIn(FolderFd, Entry, O_RDONLY | O_DIRECTORY, 0, path));
  if (fd.Get() < 0) CannotWriteIn(Folder, "\"" + path + "\" cannot be opened: " + ErrnoText());
  if (StatOf(fd.Get(), opened, path) != 0) CannotCheck(Folder, path);
  why = NotOwnFolder(opened);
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
  if (RemoveFolder(FolderFd, Entry, path) != 0) return false;
  SyncFolder(FolderFd, Folder);
  return true;
}

TStagingFolder::TStagingFolder(int FolderFd, const std::string& Folder, const std::string& Entry)
    : FolderFd_(FolderFd), Folder_(Folder), Entry_(Entry), Path_(Folder + "/" + Entry) {}

// The folder is synced into the results folder before its files count for anything.
void TStagingFolder::Make(size_t Count) {
  if (Call("mkdirat", Path_, [&] { return mkdirat(FolderFd_, Entry_.c_str(), 0700); }) != 0)
    CannotWriteIn(Folder_, ErrnoText());
  Made_ = true;
  Fd_.Reset(OpenIn(FolderFd_, Entry_, O_RDONLY | O_DIRECTORY, 0, Path_));
  if (Fd_.Get() < 0) CannotWriteIn(Folder_, ErrnoText());
  // the mode the user's umask may have narrowed
  if (Call("fchmod", Path_, [&] { return fchmod(Fd_.Get(), 0700); }) != 0 ||
      SyncFolder(FolderFd_, Folder_) != 0)
    CannotWriteIn(Folder_, ErrnoText());
  Pending_.reserve(Count);
  for (size_t i = 0; i < Count; ++i) {
    const std::string entry = PendingEntry(i);
    TFd fd(OpenIn(Fd_.Get(), entry, O_WRONLY | O_CREAT | O_EXCL, 0666, Path_ + "/" + entry));
    if (fd.Get() < 0) CannotWriteIn(Folder_, ErrnoText());
    Pending_.push_back(std::move(fd));
  }
}

void TStagingFolder::ClosePending() noexcept {
  for (TFd& fd : Pending_) fd.Close();
}

// A folder made but not opened holds nothing.
bool TStagingFolder::Remove() {
  if (!Made_) return true;
  const bool removed = Fd_.Get() >= 0 ? RemoveStaging(FolderFd_, Fd_.Get(), Entry_, Folder_)
                                      : RemoveFolder(FolderFd_, Entry_, Path_) == 0;
  Made_ = !removed;
  return removed;
}

} // namespace pardel
