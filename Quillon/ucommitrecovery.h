// What a run does with what an interrupted run of its base left, as the reading of it
// (ReadLeft) says: a journal's commit finished, or its undo completed; a staging folder without
// one removed.
#pragma once

#include "ucommitplan.h"

#include <string>
#include <vector>

namespace pardel {

// The undo of a commit from its journal: each earlier file whose new file was placed put back
// from its link, each new file that had no earlier one and was placed (its pending file gone)
// removed, the folder synced. An earlier file whose new file was never placed is in place
// already and is not touched. An error, a failed allocation included, fails the step and the
// undo goes on; returns the error of the first that failed, 0 when none did.
int RollBack(int FolderFd, int StagingFd, const std::vector<TCommitStep>& Steps,
             const std::string& Folder);

// Recovers what an interrupted run left in the staging folder of Names: returns the lines to
// log, which name the journal's base in this folder (the folder may have been moved since).
// Refuses, naming it and leaving it as it is, a staging folder, journal or entry this suite did
// not make, and one whose check or read fails. A recovery whose step or clean-up fails refuses
// the run, saying what it did; the run's report then says what the next run does.
std::vector<std::string> RecoverCommit(int FolderFd, const TBaseNames& Names, TBaseFiles Files);

} // namespace pardel
