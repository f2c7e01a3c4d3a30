// The table of what a run may leave and what the next run does, as the README and the
// architecture page give it: each row is a case, so that the pages say what the code does.
#include "commit_fixture.h"

#include <regex>

namespace pardel::test {
namespace {

// One row of the table: its first cell, the text the report ends with and what the next run
// logs (or its error), each a code span of the page with the placeholders of the page.
struct TRow {
  std::string Left, Report;
  std::vector<std::string> Next;
  bool operator==(const TRow&) const = default;
};

std::vector<std::string> CodeSpans(const std::string& Cell) {
  std::vector<std::string> spans;
  const std::regex code("`([^`]*)`");
  for (auto m = std::sregex_iterator(Cell.begin(), Cell.end(), code); m != std::sregex_iterator();
       ++m)
    spans.push_back((*m)[1]);
  return spans;
}

// The rows of the table that follows the header "| What is left |" in the page.
std::vector<TRow> TableOf(const std::string& Page) {
  std::ifstream in(Page);
  std::vector<TRow> rows;
  bool inTable = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| What is left |", 0) == 0) {
      inTable = true;
      continue;
    }
    if (!inTable || line.rfind("|---", 0) == 0) continue;
    if (line.rfind("| ", 0) != 0) break;
    std::vector<std::string> cells;
    for (size_t at = 2, end; (end = line.find(" | ", at)) != std::string::npos; at = end + 3)
      cells.push_back(line.substr(at, end - at));
    cells.push_back(line.substr(line.rfind(" | ") + 3, line.size() - line.rfind(" | ") - 5));
    const std::vector<std::string> report = CodeSpans(cells.at(2));
    rows.push_back({cells.at(0), report.empty() ? "" : report.front(), CodeSpans(cells.at(3))});
  }
  return rows;
}

std::string Quoted(const std::string& Text) {
  std::string quoted(1, '"');
  quoted += Text;
  quoted += '"';
  return quoted;
}

class CommitPages : public Commit {
protected:
  // The page's text for this folder: F/S the base, the hidden names, and the row's own values.
  std::string Here(std::string Text, const std::map<std::string, std::string>& Values) const {
    const std::map<std::string, std::string> names{{"F/.S.run", Path("out/.run.run")},
                                                   {"F/.S.lck", Path("out/.run.lck")},
                                                   {"F/S", Out()},
                                                   {"\"F\"", Quoted(Path("out"))}};
    for (const auto* table : {&Values, &names})
      for (const auto& [from, to] : *table)
        for (size_t at; (at = Text.find(from)) != std::string::npos;)
          Text.replace(at, from.size(), to);
    return Text;
  }

  // The journal of a training run that replaces R.svm, with its undo mark: the new R.svm
  // placed (Placed) or not.
  void PlantUndo(bool Placed) const {
    using namespace std::string_literals;
    const std::string hidden = Path("out/.run.run");
    WriteEarlierRun();
    std::filesystem::create_directory(hidden);
    chmod(hidden.c_str(), 0700);
    if (Placed) {
      std::filesystem::rename(Path("out/runR.svm"), hidden + "/0.old");
      WriteLines(Path("out/runR.svm"), {"new runR.svm"});
    } else {
      WriteLines(hidden + "/0", {"new runR.svm"});
    }
    std::ofstream(hidden + "/journal", std::ios::binary)
        << "B\0"s + "0\0"s + Out() + "\0"s + "R\0"s + "0\0"s + "runR.svm\0"s;
    WriteLines(hidden + "/undo", {});
  }
};

// Each row: the state planted, then a run that fails at its check of the folder once it holds
// the lock, having touched nothing, ends its report with the row's text; the next run does and logs
// what the row says. The rows of both pages are the same, and each has its case here.
TEST_P(CommitPages, EveryRowOfTheTableOfWhatARunLeavesIsWhatTheCodeDoes) {
  const std::string hidden = Path("out/.run.run"), journal = hidden + "/journal";
  const std::string lock = Path("out/.run.lck");
  const TDriverCase c{"classic training", DoClassicGTM, Training()};
  const struct {
    std::string Left;
    std::function<void()> Plant;
    std::map<std::string, std::string> Values;
    std::pair<std::string, std::string> AlsoFails; // a call that fails too
  } cases[] = {
      {"nothing", [this] { WriteEarlierRun(); }, {}, {}},
      // the run takes the lock over: it stays where its removal fails
      {"the lock `F/.S.lck` alone",
       [&] {
         WriteEarlierRun();
         WriteLines(lock, {});
       },
       {},
       {"unlink", lock}},
      {"a staging folder without a journal",
       [&] {
         WriteEarlierRun();
         std::filesystem::create_directory(hidden);
         chmod(hidden.c_str(), 0700);
         WriteLines(hidden + "/0", {});
       },
       {},
       {}},
      {"an empty staging folder",
       [&] {
         WriteEarlierRun();
         std::filesystem::create_directory(hidden);
         chmod(hidden.c_str(), 0700);
       },
       {},
       {}},
      {"a journal",
       [&, this] {
         WriteEarlierRun();
         RunKilledAtCall(c, "unlink", "runR.mat");
         std::filesystem::remove(Path("out/.run.lck"));
       },
       {{"<name>", Path("out/runR.mat")}},
       {}},
      {"a journal marked undone, every earlier file back", [this] { PlantUndo(false); }, {}, {}},
      {"a journal marked undone, an earlier file kept",
       [this] { PlantUndo(true); },
       {{"<name>", Path("out/runR.svm")}, {"<i>", "0"}},
       {}},
      {"what could not be read",
       [this] { PlantUndo(false); },
       {{"<path>", journal}, {"<error>", "Input/output error"}},
       {"fstatat", journal}},
      {"what this suite did not make",
       [&] {
         WriteEarlierRun();
         std::filesystem::create_directory(hidden);
         chmod(hidden.c_str(), 0700);
         mkfifo(journal.c_str(), 0600);
       },
       {{"<path>", journal}, {"<why>", "not a regular file"}},
       {}},
  };
  const std::string source = PARDEL_FIXTURES;
  const std::vector<TRow> rows = TableOf(source + "/../../README.md");
  ASSERT_EQ(rows.size(), std::size(cases));
  EXPECT_TRUE(TableOf(source + "/../../docs/architecture.md") == rows);
  for (const TRow& row : rows) {
    const auto c = std::find_if(std::begin(cases), std::end(cases),
                                [&](const auto& Case) { return Case.Left == row.Left; });
    ASSERT_NE(c, std::end(cases)) << "no case for the row \"" << row.Left << "\"";
    c->Plant();
    const std::string folderFails =
        "ERROR: cannot write the results in \"" + Path("out") + "\": Input/output error";
    TStringLog log;
    std::string error;
    {
      std::map<std::string, int> seen;
      const THooked failing(0, [&](const std::string& Call, const std::string& Name) {
        const int nth = ++seen[Call + " " + Name];
        if (Call == "fstat" && Name == Path("out") && nth == 1) return EIO;
        return std::pair(Call, Name) == c->AlsoFails && nth == 1 ? EIO : 0;
      });
      error = ErrorOf(DoClassicGTM, Refused(Training()), log);
    }
    if (row.Report.empty()) {
      EXPECT_EQ(error, folderFails) << row.Left;
    } else {
      EXPECT_THAT(error, testing::StartsWith(folderFails + "; ")) << row.Left;
      EXPECT_THAT(error, HasSubstr(Here(row.Report, c->Values))) << row.Left;
    }
    TStringLog next;
    const std::string nextError = ErrorOf(DoClassicGTM, Refused(Training()), next);
    auto line = next.Lines.begin();
    for (const std::string& span : row.Next) {
      const std::string said = Here(span, c->Values);
      if (said.rfind("ERROR: ", 0) == 0) {
        EXPECT_EQ(nextError, said) << row.Left;
        continue;
      }
      line = std::find(line, next.Lines.end(), said);
      EXPECT_NE(line, next.Lines.end()) << row.Left << ": " << said;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(InMemory, CommitPages, ::testing::Values("memory"),
                         [](const auto& Info) { return Info.param; });

} // namespace
} // namespace pardel::test
