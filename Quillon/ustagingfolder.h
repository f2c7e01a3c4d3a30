// The staging folder of an output base, F/.S.run/, a folder of this user open to nobody else:
// the pending file "<i>" of each result, the links "<i>.old" that keep the earlier files a
// commit replaces, the commit's journal and, once an undo has begun, its mark "undo".
#pragma once

#include "ucommitcalls.h"

#include <string>
#include <vector>

namespace pardel {

extern const char JournalEntry[], JournalTemp[], UndoEntry[];
std::string PendingEntry(size_t Index);
std::string BackupEntry(size_t Index);

// Removes the staging folder: its other files first, then its journal, then the undo mark, so
// that a run stopped meanwhile finds the journal while the folder holds anything of a commit
// (finishing or undoing a commit that is done again does nothing), never an undo's journal
// without its mark; then the folder itself, and the results folder is synced. False, errno set, at
// the first step that fails, while the folder is there: nothing after it is done. A sync that fails
// once the folder is gone is not a failure: what a crash would bring back is a leftover, which the
// next run removes.
bool RemoveStaging(int FolderFd, int StagingFd, const std::string& Entry,
                   const std::string& Folder);

// The staging folder of this run, made with an empty pending file for each result it may write.
// Its descriptors close when it goes; the folder itself stays until Remove.
class TStagingFolder {
public:
  // The staging folder Entry of the results folder FolderFd, not made yet.
  TStagingFolder(int FolderFd, const std::string& Folder, const std::string& Entry);
  TStagingFolder(const TStagingFolder&) = delete;
  TStagingFolder& operator=(const TStagingFolder&) = delete;

  // Makes the folder with Count pending files and syncs the results folder; refuses, naming
  // the folder, when a step fails. What it made stays for Remove.
  void Make(size_t Count);
  int Fd() const { return Fd_.Get(); }
  int Pending(size_t Index) const { return Pending_[Index].Get(); }
  const std::string& Path() const { return Path_; }
  void ClosePending() noexcept;
  // Removes what Make made (RemoveStaging): false, errno set, when the folder stays.
  bool Remove();

private:
  int FolderFd_;
  std::string Folder_, Entry_, Path_;
  bool Made_ = false;
  TFd Fd_;
  std::vector<TFd> Pending_;
};

} // namespace pardel
