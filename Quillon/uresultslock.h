// The lock of an output base, F/.S.lck: one run per base at a time. The system releases it when
// the process ends, so a lock that a killed run left is free for the next one.
#pragma once

#include "ucommitcalls.h"

#include <string>

namespace pardel {

class TResultsLock {
public:
  // Takes the lock Entry of the results folder FolderFd (named Folder in messages) for the
  // output base Base. Refuses, naming the base, one that another run holds; refuses, naming
  // it, a lock name that is a link, a folder, not a regular file, another user's file, or not
  // empty, or has another name, and touches it in no way: its name is checked before it is
  // opened or made. A check that fails refuses the run, naming the lock, without saying what
  // the next run finds: a run that does not hold the lock cannot know.
  TResultsLock(int FolderFd, const std::string& Folder, const std::string& Entry,
               const std::string& Base);
  TResultsLock(const TResultsLock&) = delete;
  TResultsLock& operator=(const TResultsLock&) = delete;

  const std::string& Path() const { return Path_; }
  // Whether the lock's file was there before this run took it: an earlier run left it.
  bool Found() const { return Found_; }
  // Removes the lock's file while it is held, so that no other run takes it meanwhile, then
  // releases it. False, errno set, when the file stays: a free lock that the next run takes
  // and removes.
  bool Release() noexcept;

private:
  int Open(bool& Made) const;
  bool Take(int Fd) const;
  [[noreturn]] void Unchecked() const;

  int FolderFd_;
  std::string Folder_, Entry_, Path_, Base_;
  TFd Fd_;
  bool Found_ = false;
};

} // namespace pardel
