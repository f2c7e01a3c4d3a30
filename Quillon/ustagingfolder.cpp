/*
 * Names the staging folder's entries, makes the folder with one empty pending file per result, and
 * removes it in an order that a stopped run can read. Make sets Made_ as soon as mkdirat succeeds,
 * so a Make that throws partway still leaves Remove something to take away. Remove calls
 * RemoveStaging when the folder was opened and a bare RemoveFolder when it was not. RemoveStaging
 * lists the folder once and unlinks only the names on that list.
 */
#include "ustagingfolder.h"

#include <algorithm>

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

bool RemoveStaging(int FolderFd, int StagingFd, const std::string& Entry,
                   const std::string& Folder) {
  const std::string path = Folder + "/" + Entry;
  std::vector<std::string> entries;
  if (!ListFolder(StagingFd, entries, path)) return false;
  // Every entry but the journal and the undo mark goes first; an entry already gone (ENOENT)
  // counts as removed.
  for (const std::string& e : entries)
    if (e != JournalEntry && e != UndoEntry && Unlink(StagingFd, e, path + "/" + e) != 0 &&
        errno != ENOENT)
      return false;
  // The journal goes before the undo mark, and each is unlinked only when the listing held it.
  for (const char* last : {JournalEntry, UndoEntry})
    if (std::find(entries.begin(), entries.end(), last) != entries.end() &&
        Unlink(StagingFd, last, path + "/" + last) != 0 && errno != ENOENT)
      return false;
  if (RemoveFolder(FolderFd, Entry, path) != 0) return false;
  // Its result is ignored: once the folder is gone, this step counts as done.
  SyncFolder(FolderFd, Folder);
  return true;
}

TStagingFolder::TStagingFolder(int FolderFd, const std::string& Folder, const std::string& Entry)
    : FolderFd_(FolderFd), Folder_(Folder), Entry_(Entry), Path_(Folder + "/" + Entry) {}

// The folder is synced into the results folder before its files count for anything.
void TStagingFolder::Make(size_t Count) {
  if (Call("mkdirat", Path_, [&] { return mkdirat(FolderFd_, Entry_.c_str(), 0700); }) != 0)
    CannotWriteIn(Folder_, ErrnoText());
  // Set before the open below, so a throw from here on still leaves the folder for Remove.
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
    // O_EXCL holds because the folder was just made; Count 3 makes the files "0", "1" and "2".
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
  // Made_ stays true after a failure, so Remove can be called again.
  Made_ = !removed;
  return removed;
}

} // namespace pardel
