// What is left of the runs of an output base in its folder, read in one place, and what the next
// run does with it: the recovery acts on this reading, and a run that leaves something ends its
// report with the sentence that the same reading gives. Every sentence about the next run is
// made here.
#pragma once

#include "ucommitcalls.h"

#include <string>
#include <sys/stat.h>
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
  // The link's device and inode ('R'), which the journal records: whatever the earlier file is
  // (another user's, a link, a FIFO), that entry is this suite's. A journal of an earlier
  // version records none (Known false).
  bool Known = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  bool IsBackup(const struct stat& St) const;
};

TCommitStep MakeStep(char Kind, size_t Index, const std::string& Entry, const std::string& Name);

// The journal of a commit of the output base Base.
std::string JournalBytes(const std::string& Base, const std::vector<TCommitStep>& Steps);

// What a run of an output base may write: Names, every file it may write or delete, its model
// file included; Model, its model file, which a commit replaces but never deletes.
struct TBaseFiles {
  std::vector<std::string> (*Names)(const std::string& Base);
  std::string (*Model)(const std::string& Base);
};

// The hidden names of a base: its lock and its staging folder, entries of the results folder.
struct TBaseNames {
  std::string Folder, Lock, Staging;
  std::string LockPath() const { return Folder + "/" + Lock; }
  std::string StagingPath() const { return Folder + "/" + Staging; }
};

// What the staging folder of a base holds, and so what the next run does with it:
// - Nothing: there is none;
// - Leftover: one without a journal, of a run that never reached its commit, which goes;
// - Empty: one that holds nothing, which goes;
// - Commit: a journal without the undo mark: the commit is finished;
// - Undo: a journal with the undo mark: the undo is completed (Kept: the steps whose earlier
//   file is not back);
// - Unreadable: a check, an open, a read or a listing failed (Unread: what and why);
// - NotMade: something this suite did not make (Path, and Why), which is refused untouched.
struct TLeftState {
  enum TKind { Nothing, Leftover, Empty, Commit, Undo, Unreadable, NotMade } Kind = Nothing;
  bool LockLeft = false; // the lock's file is there, when it was asked for
  std::string Path;      // NotMade: what it is; otherwise the staging folder's path
  std::string Why, Unread;
  std::string Recorded; // the journal's base, named in this folder
  std::vector<TCommitStep> Steps;
  std::vector<TCommitStep> Kept;
  TFd Staging; // the staging folder, open when it is one this suite made
};

// Reads what is left of the base in the results folder FolderFd, its lock's file too when
// WithLock. Nothing is changed; a refusal or an error is a state, never an exception (but for
// a failed allocation).
TLeftState ReadLeft(int FolderFd, const TBaseNames& Names, TBaseFiles Files, bool WithLock);

// What the next run of Base does with State, "" when nothing is left: the sentence that ends
// the report of a run that leaves it.
std::string NextRunText(const TLeftState& State, const TBaseNames& Names, const std::string& Base);

// What the next run does when Path could not be What ("opened", "checked", "read"), errno set.
std::string UnreadText(const std::string& Path, const char* What, const std::string& Base);

// "what the next run of "<Base>" does is not known".
std::string NotKnownText(const std::string& Base);

// The same of a commit whose journal's rename was not synced: a crash may have lost it, and the
// next run then finds a staging folder without one.
std::string UnsyncedText(const TBaseNames& Names, const std::string& Base);

// The same when nothing more can be allocated, made in advance: it names the hidden files that
// may be left.
std::string UnknownLeftText(const TBaseNames& Names, const std::string& Base);

// What a run logs, after "WARNING: ", of what an earlier run left, once it is done with it; and
// LeftByText, how it names a staging folder without a journal: ""<path>", left by ...,".
std::string LockTakenText(const TBaseNames& Names);
std::string LeftByText(const TLeftState& State);
std::string FinishedText(const TLeftState& State);
// Lost: the steps whose earlier file an undo could not put back, its link being gone.
std::string UndoneText(const TLeftState& State, const std::vector<TCommitStep>& Lost);
std::string DeletedText(const std::string& Name);
std::string NotDeletedText(const std::string& Name, int Error);

} // namespace pardel
