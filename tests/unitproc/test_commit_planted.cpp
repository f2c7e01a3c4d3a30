// What this suite did not make where it keeps its hidden files, planted before a run or swapped
// in during one, is refused and left as it is.
#include "commit_fixture.h"

namespace pardel::test {
namespace {

// What is opened is what was checked: a file put in place of the lock, the staging folder or
// the journal between its check and its open, or of the lock between its open and its taking,
// is not taken for the one checked.
TEST_P(Commit, AFileSwappedInAfterItsCheckIsNotTakenForIt) {
  // The hidden names that the cases swap are the ones the run makes for the base `out/run`: its
  // staging folder, the journal inside it, and its lock.
  const std::string hidden = Path("out/.run.run"), journal = hidden + "/journal";
  const std::string lock = Path("out/.run.lck");
  const std::string refused = "ERROR: cannot write the results in \"" + Path("out") + "\": \"";
  const std::string advice = "); remove it if no run of yours is writing";
  TFd held; // the lock of "another run"
  // Makes the new file under a side name and renames it over the old one. The name therefore never
  // goes missing, yet after the swap it points to a different file than the one the run checked.
  const auto replace = [](const std::string& Name,
                          const std::function<void(const std::string&)>& Make) {
    Make(Name + ".new");
    std::filesystem::rename(Name + ".new", Name);
  };
  const struct {
    std::string Case;
    // A run killed while placing runR.svm leaves a staging folder and a journal. Only then is
    // there a folder or journal to swap.
    bool Interrupted; // by a run killed at its second placement
    std::string Call, Name;
    std::function<void()> Swap;
    std::string Error;
    // When set, the swap happens on every matching call, not only the first. So each time the run
    // opens the lock again, it finds another new file.
    bool EveryTime = false;
  } cases[] = {
      {"the lock, by a file that is not empty", false, "openat", lock,
       [&] { replace(lock, [](const std::string& New) { WriteLines(New, {"the user's own"}); }); },
       refused + lock + "\" is not one this suite made (larger than this suite makes it" + advice},
      {"the lock, by one that another run holds", false, "flock", lock,
       [&] {
         // The second descriptor is opened by this process but refers to a new file. Because flock
         // locks belong to an open file description, the run's own flock on that file conflicts
         // with it.
         std::filesystem::remove(lock);
         held.Reset(open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
         ASSERT_EQ(flock(held.Get(), LOCK_EX), 0);
       },
       "ERROR: another run is writing the results of \"" + Out() +
           "\"; start this one when it has ended"},
      {"the lock, each time it is taken", false, "flock", lock,
       [&] { replace(lock, [](const std::string& New) { WriteLines(New, {}); }); },
       refused + lock + "\" cannot be checked: it is replaced each time it is opened", true},
      {"the staging folder, by a copy", true, "openat", hidden,
       [&] {
         // A copy has the same names and contents but is a different directory. Mode 0700 is set
         // again so that the only difference the run can find is the swap itself, not a folder
         // open to other users.
         std::filesystem::copy(hidden, hidden + ".new", std::filesystem::copy_options::recursive);
         chmod((hidden + ".new").c_str(), 0700);
         std::filesystem::remove_all(hidden);
         std::filesystem::rename(hidden + ".new", hidden);
       },
       refused + hidden + "\" is not one this suite made (replaced while it was checked" + advice},
      {"the journal, by a copy", true, "openat", journal,
       [&] {
         // The copy has the same bytes, so only a check of which file was opened can tell it from
         // the journal that was checked.
         replace(journal,
                 [&](const std::string& New) { std::filesystem::copy_file(journal, New); });
       },
       refused + journal + "\" is not one this suite made (replaced while it was checked" + advice},
  };
  const TDriverCase c{"classic training", DoClassicGTM, Training()};
  for (const auto& r : cases) {
    // Every case starts from the earlier results. Closing `held` releases the lock that the flock
    // case took, so it does not carry into the next case.
    WriteEarlierRun();
    held.Close();
    if (r.Interrupted)
      RunKilledAtCall(c, "rename", "runR.svm");
    else
      WriteLines(lock, {}); // as a killed run leaves it
    // Taken right after the swap. The run must refuse without changing anything, so at the end the
    // folder must still look exactly like this snapshot.
    TFolder swapped;
    std::string error;
    {
      bool done = false;
      // Returning 0 injects no failure. The hook only watches for its call and name, so the swap
      // runs between the run's check and its use of that same name.
      const THooked swapping(0, [&](const std::string& Call, const std::string& Name) {
        if ((done && !r.EveryTime) || Call != r.Call || Name != r.Name) return 0;
        done = true;
        r.Swap();
        swapped = Contents(Path("out"));
        return 0;
      });
      TStringLog log;
      error = ErrorOf(c.Driver, c.Options, log);
    }
    EXPECT_EQ(error, r.Error) << r.Case;
    if (r.Interrupted) swapped.erase(".run.lck"); // the run's own lock, which goes with it
    EXPECT_EQ(Contents(Path("out")), swapped) << r.Case;
  }
}

// What this suite did not make where it keeps its lock, staging folder and journal is not
// followed: the run is refused naming it, and it, the folder it names and the earlier files
// stay as they are. A FIFO for a journal does not block the run.
TEST_P(Commit, PlantedContentsAreRefusedAndLeftAsTheyAre) {
  using namespace std::string_literals;
  const std::string hidden = Path("out/.run.run");
  const std::string journal = hidden + "/journal";
  // Journal bytes here are three NUL-terminated fields per record. The header record is "B", "0"
  // and the base, for example "R", "0", "runR.svm". Each bad journal below changes one field or
  // one record of this form.
  const std::string header = "B\0"s + "0\0"s + Out() + "\0"s;
  // A staging folder as an interrupted run leaves it: mode 0700, holding a kept earlier runR.svm
  // under the name 0.old.
  const auto makeStaging = [&] {
    std::filesystem::create_directory(hidden);
    chmod(hidden.c_str(), 0700);
    WriteLines(hidden + "/0.old", {"earlier runR.svm"});
  };
  const auto writeJournal = [&](const std::string& Bytes) {
    makeStaging();
    std::ofstream(journal, std::ios::binary) << Bytes;
  };
  const auto refused = [&](const std::string& What, const std::string& Why) {
    return "ERROR: cannot write the results in \"" + Path("out") + "\": \"" + What +
           "\" is not one this suite made (" + Why + "); remove it if no run of yours is writing";
  };
  const std::string lock = Path("out/.run.lck");
  // Set only by the FIFO lock case. Its Then step uses it to check that the reader is still
  // blocked, then releases and reaps it.
  pid_t reader = 0; // a process blocked on opening a FIFO for reading
  const struct {
    std::string Case;
    std::function<void()> Plant;
    std::string Error;
    bool NeedsRoot = false; // to give a file another owner
    std::function<void()> Then = {};
    // A path for which the recorded calls must show neither an openat nor a read. The run has to
    // refuse it from what it learns without opening the file.
    std::string Unopened = {}; // a path that the run must not open or read
  } cases[] = {
      {"a journal of garbage", [&] { writeJournal("garbage"); },
       refused(journal, "not a journal this suite writes")},
      {"a journal of an unknown step",
       [&] { writeJournal(header + "X\0"s + "0\0"s + "runR.svm\0"s); },
       refused(journal, "not a journal this suite writes")},
      {"a journal of a step without its index",
       [&] { writeJournal(header + "R\0"s + "zero\0"s + "runR.svm\0"s); },
       refused(journal, "not a journal this suite writes")},
      {"a journal without its base", [&] { writeJournal("R\0"s + "0\0"s + "runR.svm\0"s); },
       refused(journal, "not a journal this suite writes")},
      {"a journal naming a file outside the folder",
       [&] { writeJournal(header + "R\0"s + "0\0"s + "../escaped\0"s); },
       refused(journal, "it names \"../escaped\", which is not a result of \"" + Out() + "\"")},
      {"a journal naming another file of the folder",
       [&] {
         // notes.txt is the user's own file in the results folder. A journal naming it must be
         // refused rather than followed, and the file must stay as it was.
         WriteLines(Path("out/notes.txt"), {"the user's own"});
         writeJournal(header + "D\0"s + "0\0"s + "notes.txt\0"s);
       },
       refused(journal, "it names \"notes.txt\", which is not a result of \"" + Out() + "\"")},
      {"a journal of another base",
       [&] { writeJournal("B\0"s + "0\0"s + Path("out/other") + "\0"s); },
       refused(journal, "it is the journal of \"" + Path("out/other") + "\"")},
      {"a journal deleting the model file",
       [&] { writeJournal(header + "D\0"s + "0\0"s + "run.xml\0"s); },
       refused(journal, "it deletes the model file \"run.xml\"")},
      {"a journal naming a result twice",
       [&] {
         // The same result name appears with two different pending indexes, 0 and 1.
         writeJournal(header + "R\0"s + "0\0"s + "runR.svm\0"s + "N\0"s + "1\0"s + "runR.svm\0"s);
       },
       refused(journal, "it names \"runR.svm\" twice")},
      {"a journal naming a pending file twice",
       [&] {
         // The same pending index, 0, appears for two different result names.
         writeJournal(header + "R\0"s + "0\0"s + "runR.svm\0"s + "N\0"s + "0\0"s + "runPrj.mat\0"s);
       },
       refused(journal, "it names the pending file \"0\" twice")},
      {"a journal naming a pending file that no run makes",
       [&] { writeJournal(header + "R\0"s + "99\0"s + "runR.svm\0"s); },
       refused(journal,
               "it names the pending file \"99\", which no run of \"" + Out() + "\" makes")},
      {"a journal that is too large", [&] { writeJournal(std::string(100000, 'x')); },
       refused(journal, "larger than this suite makes it")},
      {"a journal that is a link",
       [&] {
         makeStaging();
         std::filesystem::create_symlink(Path("out/runR.svm"), journal);
       },
       refused(journal, "a link")},
      // another name of a file of the user's, which a run would change through this one
      {"a journal that is a hard link",
       [&] {
         // The journal's bytes are well formed, so only its link count marks it. It is another
         // name of a file in `elsewhere` that a run would change through the journal.
         makeStaging();
         std::ofstream(Path("elsewhere/journal"), std::ios::binary)
             << header + "R\0"s + "0\0"s + "runR.svm\0"s;
         ASSERT_EQ(link(Path("elsewhere/journal").c_str(), journal.c_str()), 0);
       },
       refused(journal, "a hard link"),
       false,
       {},
       journal},
      {"a pending file that is a hard link",
       [&] {
         makeStaging();
         WriteLines(Path("elsewhere/notes.txt"), {"the user's own"});
         // The pending file 0 is a second name of the user's notes in `elsewhere`. Keeping or
         // removing it as a pending file would reach the user's file.
         ASSERT_EQ(link(Path("elsewhere/notes.txt").c_str(), (hidden + "/0").c_str()), 0);
       },
       refused(hidden + "/0", "a hard link")},
      {"a journal that is a FIFO",
       [&] {
         makeStaging();
         mkfifo(journal.c_str(), 0600);
       },
       refused(journal, "not a regular file")},
      {"a staging folder that is a link",
       [&] {
         // `elsewhere` holds a file named 0, so a run that followed the link would find a pending
         // file there. The check on `elsewhere` afterwards shows it was left alone.
         std::filesystem::create_directory(Path("elsewhere"));
         WriteLines(Path("elsewhere/0"), {"a file of the user's"});
         std::filesystem::create_directory_symlink(Path("elsewhere"), hidden);
       },
       refused(hidden, "a link")},
      {"a staging folder of another user",
       [&] {
         makeStaging();
         // 65534 is only some uid other than the test's own. Changing a file's owner needs root,
         // so the case sets NeedsRoot.
         ASSERT_EQ(chown(hidden.c_str(), 65534, 65534), 0);
       },
       refused(hidden, "another user's"), true},
      {"a staging folder open to other users",
       [&] {
         makeStaging();
         // Mode 0755 lets other users read and enter the folder.
         chmod(hidden.c_str(), 0755);
       },
       refused(hidden, "open to other users")},
      {"a staging folder holding a folder",
       [&] {
         makeStaging();
         std::filesystem::create_directory(hidden + "/inside");
       },
       refused(hidden + "/inside", "a folder")},
      {"a staging folder holding another file",
       [&] {
         makeStaging();
         WriteLines(hidden + "/notes.txt", {"the user's own"});
       },
       refused(hidden + "/notes.txt", "not a name this suite writes there")},
      {"a lock that is a link",
       [&] { std::filesystem::create_symlink(Path("elsewhere/lock"), Path("out/.run.lck")); },
       refused(Path("out/.run.lck"), "a link")},
      {"a lock that is a folder", [&] { std::filesystem::create_directory(Path("out/.run.lck")); },
       refused(Path("out/.run.lck"), "a folder")},
      {"a lock of another user",
       [&] {
         WriteLines(Path("out/.run.lck"), {});
         ASSERT_EQ(chown(Path("out/.run.lck").c_str(), 65534, 65534), 0);
       },
       refused(Path("out/.run.lck"), "another user's"), true},
      {"a lock that is not empty", [&] { WriteLines(lock, {"the user's own"}); },
       refused(lock, "larger than this suite makes it")},
      {"a lock that is a hard link",
       [&] {
         WriteLines(Path("elsewhere/empty"), {});
         ASSERT_EQ(link(Path("elsewhere/empty").c_str(), lock.c_str()), 0);
       },
       refused(lock, "a hard link"),
       false,
       {},
       lock},
      // Opening the FIFO would let the reader go on.
      {"a lock that is a FIFO with a reader on it",
       [&] {
         // Opening a FIFO for reading blocks until some process opens it for writing. The child
         // therefore stays inside open() unless the run opens the lock.
         ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0);
         reader = fork();
         if (reader == 0) _exit(open(lock.c_str(), O_RDONLY) >= 0 ? 0 : 1);
       },
       refused(lock, "not a regular file"), false,
       [&] {
         // After 0.1 s, WNOHANG returning 0 means the child is still blocked, so the run never
         // opened the FIFO. Then a non-blocking open for writing releases the child so it can be
         // reaped.
         usleep(100000); // time for a released reader to end
         int status = 0;
         EXPECT_EQ(waitpid(reader, &status, WNOHANG), 0) << "the reader was released";
         close(open(lock.c_str(), O_WRONLY | O_NONBLOCK));
         waitpid(reader, &status, 0);
       }},
  };
  for (const auto& c : cases) {
    // only root may give a file another owner
    if (c.NeedsRoot && geteuid() != 0) continue;
    WriteEarlierRun();
    // `elsewhere` is made afresh for each case, so files one case planted there cannot show up in
    // the next case's snapshot.
    std::filesystem::remove_all(Path("elsewhere"));
    std::filesystem::create_directory(Path("elsewhere"));
    c.Plant();
    const TFolder before = Contents(Path("out")), elsewhere = Contents(Path("elsewhere"));
    // is_directory follows links, so in the linked staging folder case this holds the contents of
    // `elsewhere`.
    const TFolder staged = std::filesystem::is_directory(hidden) ? Contents(hidden) : TFolder{};
    TStringLog log;
    {
      // While this is in scope, each call the run makes is recorded in Seam.Calls as a pair of
      // call and name. The check on Unopened reads those pairs.
      const THooked seen;
      EXPECT_EQ(ErrorOf(DoClassicGTM, Training(), log), c.Error) << c.Case;
      for (const char* call : {"openat", "read"})
        EXPECT_THAT(Seam.Calls,
                    Not(testing::Contains(std::pair<std::string, std::string>(call, c.Unopened))))
            << c.Case;
    }
    // A refused run logs nothing. Its only report is the error, and every snapshot taken before
    // the run must match afterwards.
    EXPECT_TRUE(log.Lines.empty()) << c.Case;
    EXPECT_EQ(Contents(Path("out")), before) << c.Case;
    EXPECT_EQ(Contents(Path("elsewhere")), elsewhere) << c.Case;
    if (!staged.empty()) {
      EXPECT_EQ(std::filesystem::is_directory(hidden) ? Contents(hidden) : TFolder{}, staged)
          << c.Case;
    }
    // Runs after the checks. In the FIFO case it releases the blocked reader so that no child
    // process outlives the case.
    if (c.Then) c.Then();
  }
}

} // namespace
} // namespace pardel::test
