// What a run does with what an interrupted run of its base left, as the reading of it
// (ReadLeft) says: a journal's commit finished, or its undo completed; a staging folder without
// one removed.
#pragma once

#include "ucommitplan.h"

#include <functional>
#include <string>
#include <vector>

namespace pardel {

// The undo of a commit from its journal: each earlier file whose new file was placed put back
// from its link, each new file that had no earlier one and was placed (its pending file gone)
// removed, the folder synced. An earlier file whose new file was never placed is in place
// already and is not touched; one whose link is gone is back only when its result is the file
// the journal records (Lost gets the others). An error, a failed allocation included, fails the
// step and the undo goes on; returns the error of the first that failed, 0 when none did.
int RollBack(int FolderFd, int StagingFd, const std::vector<TCommitStep>& Steps,
             const std::string& Folder, std::vector<TCommitStep>& Lost);

// Where a recovery logs its lines, each as it is done.
using TLineSink = std::function<void(const std::string& Line)>;

// Recovers what an interrupted run left in the staging folder of Names, logging what it does,
// which names the journal's base in this folder (the folder may have been moved since).
// Refuses, naming it and leaving it as it is, a staging folder, journal or entry this suite did
// not make, and one whose check or read fails. A recovery whose step or clean-up fails, a
// delete among them, refuses the run, saying what it did, and leaves the journal with what is
// not done; the run's report then says what the next run does.
void RecoverCommit(int FolderFd, const TBaseNames& Names, TBaseFiles Files, const TLineSink& Log);

} // namespace pardel
