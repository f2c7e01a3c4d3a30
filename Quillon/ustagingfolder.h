// The staging folder of an output base, F/.S.run/, a folder of this user open to nobody else:
// the pending file "<i>" of each result, the links "<i>.old" that keep the earlier files a
// commit replaces, the commit's journal and, once an undo has begun, its mark "undo".
#pragma once

#include <string>
#include <vector>

namespace pardel {

extern const char JournalEntry[], JournalTemp[], UndoEntry[];
std::string PendingEntry(size_t Index);
std::string BackupEntry(size_t Index);

// The staging folder Entry that an earlier run left in the results folder FolderFd (named
// Folder in messages), opened: -1 when there is none. Refuses, naming it, one that is not a
// folder of this user with mode 0700 and one that cannot be checked, and touches it in no way.
int OpenLeftStaging(int FolderFd, const std::string& Folder, const std::string& Entry);

// Removes the staging folder: its journal first, so that a run stopped meanwhile finds
// leftovers, never a journal without the files it names; then its other files and itself,
// and the results folder is synced. False, errno set, at the first step that fails: nothing
// after it is done.
bool RemoveStaging(int FolderFd, int StagingFd, const std::string& Entry,
                   const std::string& Folder);

// The staging folder of this run, made with an empty pending file for each result it may write.
class TStagingFolder {
public:
  // Makes Entry in the results folder FolderFd with Count pending files and syncs the results
  // folder; refuses, naming the folder, when a step fails, leaving nothing.
  TStagingFolder(int FolderFd, const std::string& Folder, const std::string& Entry, size_t Count);
  // Closes its descriptors; the folder itself stays.
  ~TStagingFolder();
  TStagingFolder(const TStagingFolder&) = delete;
  TStagingFolder& operator=(const TStagingFolder&) = delete;

  int Fd() const { return Fd_; }
  int Pending(size_t Index) const { return Pending_[Index]; }
  const std::string& Path() const { return Path_; }
  void ClosePending() noexcept;
  // RemoveStaging on this folder.
  bool Remove();

private:
  void Make(size_t Count, bool& Made);

  int FolderFd_;
  std::string Folder_, Entry_, Path_;
  int Fd_ = -1;
  std::vector<int> Pending_;
};

} // namespace pardel
