// The journal of a commit and what a run does with the one an interrupted run left: a journal
// is a commit stopped before its end, finished, or with the undo mark undone; a staging folder
// without one is the leftover of a run that never reached its commit, and goes.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace pardel {

// One step of a commit, as its journal records it: a new file renamed over a result that had
// no earlier file ('N') or over an earlier file kept meanwhile as "<Index>.old" ('R'), or an
// earlier file that has no replacement, deleted ('D'). The pending file is "<Index>".
struct TCommitStep {
  char Kind;
  size_t Index;
  std::string Entry;           // the result's name in the folder
  std::string Name;            // the result's own name
  std::string Pending, Backup; // its pending file and the link to the earlier file
  mode_t Mode = 0;             // the earlier file's, which the new file takes ('R')
};

TCommitStep MakeStep(char Kind, size_t Index, const std::string& Entry, const std::string& Name);

// The journal of a commit of the output base Base.
std::string JournalBytes(const std::string& Base, const std::vector<TCommitStep>& Steps);

// The undo of a commit from its journal: each earlier file back from its link, each new file
// that had no earlier one and was placed (its pending file gone) removed, the folder synced. An
// error, a failed allocation included, fails the step and the undo goes on; the error of the
// first that failed is returned (0 when none did), and Failed[i] is set for each step i that
// failed.
int RollBack(int FolderFd, int StagingFd, const std::vector<TCommitStep>& Steps,
             const std::string& Folder, std::vector<char>& Failed);

// What an undo that failed keeps: "the earlier "<name>" is kept as "<Path>/<i>.old"", for each
// earlier file whose step failed.
std::string KeptText(const std::vector<TCommitStep>& Steps, const std::vector<char>& Failed,
                     const std::string& Path);

// What a run of an output base may write: Names, every file it may write or delete, its model
// file included; Model, its model file, which a commit replaces but never deletes.
struct TBaseFiles {
  std::vector<std::string> (*Names)(const std::string& Base);
  std::string (*Model)(const std::string& Base);
};

// Recovers what an interrupted run left in the staging folder Staging of the results folder
// FolderFd: returns the lines to log, which name the journal's base in this folder (the folder
// may have been moved since). Refuses, naming it and leaving it as it is, a staging folder,
// journal or entry this suite did not make (a journal asking what no commit of its base
// writes, or pending files it does not record), and one whose check, read or step fails. A
// recovery done whose staging folder cannot be removed refuses the run of Base, saying what
// was done and that the next run removes it.
std::vector<std::string> RecoverCommit(int FolderFd, const std::string& Folder,
                                       const std::string& Staging, const std::string& Base,
                                       TBaseFiles Files);

} // namespace pardel
