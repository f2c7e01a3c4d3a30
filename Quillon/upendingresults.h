// The result files of one run, written in a hidden staging folder beside the results and put in
// place by one commit, so that every result name always holds a complete file, the earlier one
// or the new one, whatever stops the run or its commit.
//
// For an output base whose file name without extension is S, in its folder F:
// - F/.S.lck is the base's lock, held from the check to the commit: one run per base at a time;
// - F/.S.run/ is the staging folder: the pending file of each result, the links that keep the
//   earlier files a commit replaces, and the commit's journal;
// - the commit syncs each new file, records in the journal what it will do, renames each new
//   file over its result, syncs the folder, then deletes the earlier files that have no
//   replacement. A rename that fails marks the journal undone and puts the earlier files back;
// - a run that finds a journal finishes that commit (or completes its undo) before anything
//   else; a staging folder without a journal is the leftover of a run that never reached its
//   commit, known as such by the free lock, and is removed.
#pragma once

#include "ubytesink.h"
#include "ugtm_options.h"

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
  // replaced without a "deleted" line. Refuses at once, naming the folder, a folder that is
  // missing or cannot be written, a result name taken by a folder or too long, a kept file that
  // may not be written over; refuses, naming the base, a base that another run holds. What an
  // interrupted run of the base left is recovered first, and logged.
  TPendingResults(const std::string& Base, std::vector<std::string> Earlier,
                  const std::vector<std::string>& Writes, const std::string& Kept, TRunLog& Log);
  // Removes the pending files of a run that did not commit, then releases the lock.
  ~TPendingResults();
  TPendingResults(const TPendingResults&) = delete;
  TPendingResults& operator=(const TPendingResults&) = delete;

  // Where the run writes the result file FileName, one of Writes.
  TByteSink& File(const std::string& FileName);
  // Puts the written files in place of the earlier results and deletes the earlier results
  // that have none, logging "WARNING: File <name> is deleted" for each earlier file once it is
  // gone. A rename that fails is undone and raised naming the file; an undo that fails too is
  // raised naming the hidden file that keeps the earlier result, which the next run restores.
  // A delete that fails is a warning naming the file.
  void Commit(TRunLog& Log);

  // One step of a commit, as its journal records it.
  struct TStep;

private:
  struct TPending : TFileSink {
    TPending(int Fd, std::string Name, std::string Entry)
        : TFileSink(Fd, std::move(Name)), Entry(std::move(Entry)) {}
    std::string Entry; // its name in the folder
    bool Written = false;
  };
  void MakePending(const std::vector<std::string>& Writes);
  std::vector<TStep> Plan() const;
  void Prepare(const std::vector<TStep>& Steps);
  void Place(const std::vector<TStep>& Steps);
  [[noreturn]] void Undo(const std::vector<TStep>& Steps, size_t Placed, const std::string& Error);
  void DeleteEarlier(const std::vector<TStep>& Steps, TRunLog& Log);
  void ClosePending();
  void Release();

  std::string Base_, Folder_, Staging_; // Staging_: the staging folder's name in the folder
  std::vector<std::string> Earlier_;
  std::vector<TPending> Pending_;
  int FolderFd_ = -1, LockFd_ = -1, StagingFd_ = -1;
  std::string Lock_;
  bool KeepStaging_ = false; // an undo that failed leaves it for the next run
};

// The test seam of the commit: every system call of a commit (and of its undo and clean-up)
// asks CommitHook first, when a test has set it (it is null otherwise), with the call's name
// ("fsync", "link", "rename", "unlink", ...) and the file's; a hook returning an errno makes
// the call fail with it, a hook may also end the process there.
using TCommitHook = int (*)(const char* Call, const std::string& Name);
extern TCommitHook CommitHook;

} // namespace pardel
