// The result files of one run, written in a hidden staging folder beside the results and put in
// place by one commit, so that every result name always holds a complete file, the earlier one
// or the new one, whatever stops the run or its commit.
//
// For an output base whose file name without extension is S, in its folder F:
// - F/.S.lck is the base's lock, held from the check to the commit: one run per base at a time
//   (TResultsLock);
// - F/.S.run/ is the staging folder (TStagingFolder): the pending file of each result, the
//   links that keep the earlier files a commit replaces, and the commit's journal;
// - the commit syncs each new file, records in the journal what it will do, renames each new
//   file over its result, deletes the earlier files that have no replacement, syncs the folder
//   and only then removes the journal, which stays while a delete it records is not done. A
//   rename that fails marks the journal undone and puts the earlier files back;
// - a run that finds a journal finishes that commit (or completes its undo) once it holds the
//   lock, before its own work; a staging folder without one is the leftover of a run that never
//   reached its commit, known as such by the free lock, and is removed and logged (RecoverCommit).
//   What this suite did not make there is refused and left as it is;
// - a run that fails, or succeeds with something left, ends its report with what the next run
//   does with what it leaves, as ReadLeft reads it after the run's clean-up; a run refused
//   before it holds the lock says nothing of it.
#pragma once

#include "ubytesink.h"
#include "ucommitcalls.h"
#include "ucommitplan.h"
#include "ucommitrecovery.h"
#include "ugtm_options.h"
#include "uresultslock.h"
#include "ustagingfolder.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pardel {

// A result file open for writing: Fd, the descriptor that created it, and Name, the result's own
// name, which every error of writing names: "Unable to write file "<name>" (<reason>)".
struct TFileSink : TByteSink {
  TFileSink(int Fd, std::string Name) : Fd(Fd), Name(std::move(Name)) {}
  void Append(std::string_view Bytes) override;
  void Replace(std::string_view Bytes) override;

  int Fd = -1;
  std::string Name;
};

class TPendingResults {
public:
  // Base: the output base, named in messages. Earlier: the result files of an earlier run, in
  // the order of their "deleted" lines; the run replaces them all. Writes: the result files the
  // run may write, each made before the run; Kept among them, when not "", is the model file,
  // replaced without a "deleted" line. Files: the files a run of a base may write, which a
  // journal may name. Refuses at once, naming the folder, a folder that is missing or cannot
  // be written, a result name taken by a folder or too long, a kept file that may not be
  // written over; refuses, naming the base, a base that another run holds. What an
  // interrupted run of the base left is recovered first, and logged.
  TPendingResults(const std::string& Base, std::vector<std::string> Earlier,
                  const std::vector<std::string>& Writes, const std::string& Kept, TBaseFiles Files,
                  TRunLog& Log);
  TPendingResults(const TPendingResults&) = delete;
  TPendingResults& operator=(const TPendingResults&) = delete;

  // Where the run writes the result file FileName, one of Writes.
  TByteSink& File(const std::string& FileName);
  // Puts the written files in place of the earlier results and deletes the earlier results
  // that have none, logging "WARNING: File <name> is deleted" for each earlier file once it is
  // gone. A failure before every file is placed is undone and raised naming the file (or the
  // folder). Once every file is placed the run has succeeded: a delete that fails is a warning
  // naming the file, and its journal stays for the next run to finish; a clean-up or the lock's
  // removal that fails is a warning; what is left is said last. A failure to log is raised
  // saying that the results are in place.
  void Commit(TRunLog& Log);
  // After a run that failed, with its error being handled: removes its staging folder, unless
  // an undo left it for the next run, releases the lock, and raises the error again, ended with
  // what the next run does with what is left. A failed allocation is said naming the base.
  [[noreturn]] void Fail();

private:
  using TStep = TCommitStep;
  struct TPending {
    std::string Name;              // the result's own name
    std::string Entry;             // its name in the folder
    std::optional<TFileSink> Sink; // made when the run asks for the file
  };
  void CheckNames(const struct stat& Folder, const std::string& Kept) const;
  std::vector<TStep> Plan() const;
  void Prepare(std::vector<TStep>& Steps);
  void Place(const std::vector<TStep>& Steps);
  [[noreturn]] void Undo(const std::vector<TStep>& Steps, size_t Failed, int Error);
  bool Finish(const std::vector<TStep>& Steps, std::vector<int>& DeleteErrors) noexcept;
  void LogDeleted(const std::vector<TStep>& Steps, const std::vector<int>& DeleteErrors,
                  int CleanError, int LockError, const std::string& Next, TRunLog& Log) const;
  void Abandon() noexcept;
  std::string NextRun() const;
  int Fd() const { return FolderFd_.Get(); }

  std::string Base_, Folder_;
  TBaseNames Names_;
  TBaseFiles Files_;
  // what is said when nothing more can be allocated
  std::string UnknownLeft_;
  std::runtime_error NoMemory_{""}, OutOfMemory_{""}, Unheld_{""};
  std::vector<std::string> Earlier_;
  std::vector<TPending> Pending_;
  TFd FolderFd_;
  std::optional<TResultsLock> Lock_;
  std::optional<TStagingFolder> Staging_;
  bool Done_ = false; // the staging folder is no longer this run's to remove
  // the journal's rename may not have reached the disk: a crash may have lost it
  bool JournalUnsynced_ = false;
};

} // namespace pardel
