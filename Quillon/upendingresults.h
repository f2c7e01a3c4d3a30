// The result files of one run, written under temporary names beside the earlier results and
// moved into place only when the run has succeeded, so that a run that fails in any way, at any
// point, leaves every earlier file with its exact bytes.
#pragma once

#include "ugtm_options.h"

#include <string>
#include <utility>
#include <vector>

namespace pardel {

class TPendingResults {
public:
  // Earlier: the result files of an earlier run, in the order in which they are deleted; a run
  // replaces them all, and writes Kept (its model file, "" for a run that writes none) over the
  // file of that name. Refuses at once, naming the folder, a folder that is missing or cannot
  // be written and a result name taken by a folder; a kept file that may not be written over
  // (read-only) is refused too.
  TPendingResults(std::vector<std::string> Earlier, std::string Kept);
  // Removes the pending files of a run that did not commit.
  ~TPendingResults();
  TPendingResults(const TPendingResults&) = delete;
  TPendingResults& operator=(const TPendingResults&) = delete;

  // The name under which the result file FileName is written during the run (created empty at
  // the first call, the same at every later one).
  std::string File(const std::string& FileName);
  // Text with every temporary name replaced by the name of its result file, for an error of
  // writing that a user should read with the file's own name.
  std::string Named(std::string Text) const;
  // Moves the earlier results aside, the pending files into their places, then deletes the
  // earlier results, logging "WARNING: File <name> is deleted" for each once it is gone. A
  // rename that fails is undone and raised naming the file, every earlier file kept.
  void Commit(TRunLog& Log);

private:
  using TNames = std::vector<std::pair<std::string, std::string>>;
  // Undoes a commit that failed: the first Placed pending files, put in place, go; the earlier
  // files moved Aside come back.
  void Restore(const TNames& Aside, size_t Placed);
  void RemovePending();

  std::vector<std::string> Earlier_;
  TNames Pending_; // final name, temporary name
  bool Committed_ = false;
};

} // namespace pardel
