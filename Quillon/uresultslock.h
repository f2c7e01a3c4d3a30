// The lock of an output base, F/.S.lck: one run per base at a time. The system releases it when
// the process ends, so a lock that a killed run left is free for the next one.
#pragma once

#include <string>

namespace pardel {

class TResultsLock {
public:
  // Takes the lock Entry of the results folder FolderFd (named Folder in messages) for the
  // output base Base. Refuses, naming the base, one that another run holds; refuses, naming
  // it, a lock name that is a link, a folder, not a regular file, another user's file, or not
  // empty, and touches it in no way.
  TResultsLock(int FolderFd, const std::string& Folder, const std::string& Entry,
               const std::string& Base);
  // Closes the lock, which releases it; its file stays for the next run.
  ~TResultsLock();
  TResultsLock(const TResultsLock&) = delete;
  TResultsLock& operator=(const TResultsLock&) = delete;

  // Removes the lock's file while it is held, so that no other run takes it meanwhile, then
  // releases it. A file that cannot be removed only stays.
  void Release() noexcept;

private:
  int Open() const;
  bool Take(int Fd, const std::string& Base) const;

  int FolderFd_;
  std::string Folder_, Entry_, Path_;
  int Fd_ = -1;
};

} // namespace pardel
