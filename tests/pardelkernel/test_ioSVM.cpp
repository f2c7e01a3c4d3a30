/*
 * Tests of the free SVM line functions. ReadLnSVM reads from a string, with or without a counter
 * of non-numeric values, and from a stream; SVMErrorCause turns a reader error into a sentence;
 * WriteLnSVM writes a line; OpenSVM and CloseSVM open and close files. The string form reads
 * labels and values leniently, as -infinity or 0, and raises only for missing parts and bad
 * indices; the stream form converts values strictly. Generated hostile lines check the one-pass
 * string reader against a reference that splits words with the string lists.
 */
#include "dsc_test_helpers.h"
#include "ioSVM.h"
#include "usysutils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

using namespace pardel;
using namespace dsctest;

namespace {

// The label a lenient read gives to a word that is no number.
const double minusInf = -std::numeric_limits<double>::infinity();

// The kind and text of the error that reading raises; "" when it reads.
template <class Read> std::string KindedErrorOf(Read read) {
  // Only the two reader error kinds are caught and tagged; any other exception escapes and fails
  // the test.
  try {
    read();
  } catch (const EListError& e) {
    return std::string("list: ") + e.what();
  } catch (const EConvertError& e) {
    return std::string("convert: ") + e.what();
  }
  return "";
}

} // namespace

TEST(ReadLnSVM, LineTable) {
  const std::vector<Entry> two = {{3, 0.5, "Dsc3"}, {7, 2, "Dsc7"}};
  const struct {
    const char* line;
    double label;
    std::vector<Entry> entries;
    int notNumbers = 0; // values read as 0, counted by the counting form
  } cases[] = {
      {"1 3:0.5 7:2", 1, two},
      {"? 3:0.5", minusInf, {{3, 0.5, "Dsc3"}}},
      {"1e3   3:0.5\t7:2   ", 1000, two},
      {"abc 3:0.5\r", minusInf, {{3, 0.5, "Dsc3"}}}, // a label is no value
      {"1 3:abc", 1, {{3, 0, "Dsc3"}}, 1},           // a value that is not a number gives 0
      {"1 3:", 1, {{3, 0, "Dsc3"}}, 1},
      {"1 3:1e999", 1, {{3, 0, "Dsc3"}}, 1},
      {"1 3:0,5 4:x 5:1", 1, {{3, 0, "Dsc3"}, {4, 0, "Dsc4"}, {5, 1, "Dsc5"}}, 2},
      {"1 3:1 3:2", 1, {{3, 1, "Dsc3"}, {3, 2, "Dsc3"}}},
      {"1 7:1 3:1", 1, {{7, 1, "Dsc7"}, {3, 1, "Dsc3"}}},
      {"1 007:1", 1, {{7, 1, "Dsc007"}}},
      {"-1.5e-2 +4:-1E2", -0.015, {{4, -100, "Dsc+4"}}},
      {"1 3:1:9", 1, {{3, 1, "Dsc3"}}}, // a third part is ignored
      {"1 \"5:2\"", 1, {{5, 2, "Dsc5"}}},
      {"1 5:\"2\"", 1, {{5, 2, "Dsc5"}}},
      {"1 \"5:x\"", 1, {{5, 0, "Dsc5"}}, 1},
      {"  2  ", 2, {}},
  };
  // Each line is read twice: once plainly, once with a counter that starts at 1.
  for (const auto& c : cases) {
    const auto v = ReadLnSVM(c.line);
    EXPECT_EQ(v->Label, c.label) << c.line;
    EXPECT_EQ(EntriesOf(*v), c.entries) << c.line;
    // Reading never sorts, even when indices ascend.
    EXPECT_FALSE(v->Sorted) << c.line;
    int notNumbers = 1; // added to
    // For "1 3:0,5 4:x 5:1" two values fail, so the counter goes from 1 to 3; 1e999 overflows and
    // counts the same way.
    EXPECT_EQ(EntriesOf(*ReadLnSVM(c.line, notNumbers)), c.entries) << c.line;
    EXPECT_EQ(notNumbers, 1 + c.notNumbers) << c.line;
  }
}

TEST(ReadLnSVM, ErrorTable) {
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"", "list: List index (0) out of bounds"},
      {" \t \r", "list: List index (0) out of bounds"},
      {"1 3", "list: List index (1) out of bounds"},
      {"1 3:1 4", "list: List index (1) out of bounds"},
      {"1 \"\"", "list: List index (0) out of bounds"}, // an empty entry word has no parts
      {"1 x:2", "convert: \"x\" is an invalid integer"},
      {"1 :5", "convert: \"\" is an invalid integer"},
      {"1 x", "convert: \"x\" is an invalid integer"},
      {"1 3.0:1", "convert: \"3.0\" is an invalid integer"},
      {"1 99999999999:1", "convert: \"99999999999\" is an invalid integer"},
  };
  // List errors mean a missing word or part; convert errors mean an index outside int32, such as
  // 99999999999, or one that is not an integer, such as 3.0.
  for (const auto& c : cases)
    EXPECT_EQ(KindedErrorOf([&] { ReadLnSVM(c.line); }), c.error) << c.line;
}

TEST(SVMErrorCause, SaysInWordsWhatTheErrorMeans) {
  const struct {
    const char* line;
    const char* cause;
  } cases[] = {
      {"", "The line is empty: an SVM line starts with a label."},
      {"1 3:1 4", "An entry has no \":\" between its descriptor index and its value."},
      {"1 x:2", "The descriptor index of an entry is not an integer."},
      {"1 99999999999:1", "The descriptor index of an entry is not an integer."},
  };
  for (const auto& c : cases) {
    try {
      ReadLnSVM(c.line);
      ADD_FAILURE() << c.line;
    } catch (const std::exception& e) {
      // A list error at position 0 reads as an empty line; one at position 1 reads as a missing
      // ":".
      EXPECT_EQ(SVMErrorCause(e), c.cause) << c.line;
    }
  }
  // Only the stream form raises for a bad value, which gives the value sentence.
  std::istringstream in("1 3:abc\n");
  try {
    ReadLnSVM(in);
    ADD_FAILURE() << "strict value";
  } catch (const std::exception& e) {
    EXPECT_EQ(SVMErrorCause(e), "The value of an entry is not a number.");
  }
  // An error that is not a reader error maps to the empty string.
  EXPECT_EQ(SVMErrorCause(std::runtime_error("other")), "");
}

TEST(ReadLnSVM, FileFormConvertsValuesStrictly) {
  // Lines end in CR, CR LF or LF, and each ending closes one line.
  std::istringstream in("1 3:1\r2 4:2\r\n? 5:3\n1 3:abc\n1 3:\n");
  EXPECT_EQ(EntriesOf(*ReadLnSVM(in)), (std::vector<Entry>{{3, 1, "Dsc3"}}));
  EXPECT_EQ(ReadLnSVM(in)->Label, 2);
  EXPECT_EQ(ReadLnSVM(in)->Label, minusInf); // the label stays lenient
  EXPECT_EQ(KindedErrorOf([&] { ReadLnSVM(in); }), "convert: \"abc\" is an invalid float");
  EXPECT_EQ(KindedErrorOf([&] { ReadLnSVM(in); }), "convert: \"\" is an invalid float");
  EXPECT_EQ(KindedErrorOf([&] { ReadLnSVM(in); }),
            "list: List index (0) out of bounds"); // at the end
}

TEST(WriteLnSVM, WritesEveryEntryAndANumericLabel) {
  LRDsc v;
  v.Label = 1;
  v.Add({3, 0.5, "a"});
  v.Add({7, 0, "b"});
  // Unlike LRDsc::WriteSVM, the zero entry is kept.
  EXPECT_EQ(WriteLnSVM(v), "1 3:0.5 7:0");
  v.Clear();
  // After Clear the label is the unknown one, and it is written as a number rather than "?".
  EXPECT_EQ(WriteLnSVM(v), "-1000000000");
  v.Label = 1.0 / 3;
  v.Add({-2, 2.0 / 3, "c"});
  // Negative indices are written as they are; values keep 15 significant digits.
  EXPECT_EQ(WriteLnSVM(v), "0.333333333333333 -2:0.666666666666667");
}

TEST(OpenSVM, MissingFileAndReading) {
  std::ifstream f;
  for (const std::string& name :
       {std::string(PARDEL_FIXTURES "/no-such.svm"), std::string(PARDEL_FIXTURES)}) {
    try {
      OpenSVM(name, f);
      ADD_FAILURE() << name;
    } catch (const SVMFileException& e) {
      EXPECT_EQ(e.what(), "ERROR: File " + name + " does not exist");
    }
  }
  // lines.svm reads label 1, then label 2, then fails on the value x of its third line.
  OpenSVM(PARDEL_FIXTURES "/lines.svm", f);
  EXPECT_EQ(ReadLnSVM(f)->Label, 1);
  EXPECT_EQ(ReadLnSVM(f)->Label, 2);
  EXPECT_EQ(KindedErrorOf([&] { ReadLnSVM(f); }), "convert: \"x\" is an invalid float");
  CloseSVM(f);
  // Closing an already closed stream raises EInOutError.
  EXPECT_THROW(CloseSVM(f), EInOutError);
}

namespace {

// Lines that stress the reader: random bytes, and SVM-like lines with huge indices, overlong
// numbers, empty parts and stray quotes.
std::vector<std::string> HostileLines() {
  // A fixed seed, so every run and both passes below see the same lines.
  std::mt19937 gen(20240611);
  // pick(n) gives 0..n-1 by taking the draw modulo n.
  auto pick = [&](int n) { return static_cast<int>(gen() % n); };
  const std::vector<std::string> pieces = {"1",
                                           "?",
                                           "-",
                                           "+",
                                           ":",
                                           "::",
                                           "\"",
                                           "\"\"",
                                           " ",
                                           "\t",
                                           "\r",
                                           "\n",
                                           std::string(1, '\0'),
                                           "3:0.5",
                                           "007:1",
                                           "99999999999999999999:1",
                                           "2147483648:1",
                                           "-2147483648:1",
                                           "1:1e999999",
                                           "1:" + std::string(5000, '7'),
                                           "1:0." + std::string(5000, '0') + "1",
                                           std::string(3000, '9'),
                                           "1:1e-99999",
                                           "1:nan",
                                           "1:inf",
                                           ":5",
                                           "5:",
                                           "\"3:4\"",
                                           "\"3 :4",
                                           "3:\"2\"",
                                           "4:\"1\"\"5\"",
                                           "1e",
                                           ".",
                                           "1:.",
                                           "\xff\xfe"};
  std::vector<std::string> lines;
  for (int n = 0; n < 2000; ++n) {
    // 2000 lines of 0 to 299 random bytes each.
    std::string raw(pick(300), ' ');
    for (char& c : raw) c = static_cast<char>(gen());
    lines.push_back(raw);
  }
  // 3000 lines of 1 to 12 pieces joined with no separator, since k runs from pick(12) down to 0.
  for (int n = 0; n < 3000; ++n) {
    std::string line;
    for (int k = pick(12); k >= 0; --k) line += pieces[pick(static_cast<int>(pieces.size()))];
    lines.push_back(line);
  }
  return lines;
}

// What a line reads to by the string lists' word splitting, word by word: the label and the
// entries, or the text of the error raised.
struct Outcome {
  // Zero by default, so a failed read and the reference's reset outcome compare equal.
  double label = 0;
  std::vector<Entry> entries;
  std::string error;
  bool operator==(const Outcome&) const = default;
};

// Reference reader: it splits on blanks, then each entry word on ':'; a bad label becomes
// -infinity, a bad value becomes 0, and the index must convert.
Outcome ReadByWordLists(const std::string& line) {
  Outcome out;
  try {
    TStringList words, parts;
    words.SetDelimitedText(line, ' ');
    if (!TryStrToFloat(words.Get(0), out.label)) out.label = minusInf;
    for (int i = 1; i < words.Count(); ++i) {
      parts.SetDelimitedText(words[i], ':');
      const int32_t idx = StrToInt(parts.Get(0));
      double val;
      if (!TryStrToFloat(parts.Get(1), val)) val = 0;
      // The name uses the index word as written, like Dsc007 in the reader.
      out.entries.push_back({idx, val, "Dsc" + parts[0]});
    }
  } catch (const std::runtime_error& e) {
    // On error only the text counts, so label and entries are reset.
    out = {0, {}, e.what()};
  }
  return out;
}

} // namespace

// Every line either reads or raises one of the reader's documented errors, and the reader's
// one-pass scan agrees with splitting the line and then each word.
TEST(ReadLnSVM, HostileLinesReadOrRaiseDocumentedErrors) {
  int read = 0, failed = 0;
  for (const std::string& line : HostileLines()) {
    Outcome got;
    try {
      const auto v = ReadLnSVM(line);
      got = {v->Label, EntriesOf(*v), ""};
      ++read;
    } catch (const EListError& e) {
      const std::string what = e.what();
      // List errors may arise only at positions 0 and 1.
      ASSERT_TRUE(what == "List index (0) out of bounds" || what == "List index (1) out of bounds")
          << what;
      got.error = what;
      ++failed;
    } catch (const EConvertError& e) {
      const std::string what = e.what();
      // Every convert error concerns an index, because lenient values never raise.
      ASSERT_EQ(what.substr(what.size() - 23), "\" is an invalid integer");
      got.error = what;
      ++failed;
    }
    // The reader must match the reference exactly, error text included.
    ASSERT_EQ(got, ReadByWordLists(line)) << line;
  }
  EXPECT_GT(read, 100); // the lines reach both outcomes
  EXPECT_GT(failed, 100);

  // The file form meets the same lines through one stream.
  std::string all;
  for (const std::string& line : HostileLines()) all += line + '\n';
  std::istringstream in(all);
  // The stream form must get through every line, raising only reader errors, until the stream is
  // used up.
  while (in.peek() != std::char_traits<char>::eof()) {
    try {
      ReadLnSVM(in);
    } catch (const EListError&) {
    } catch (const EConvertError&) {
    }
  }
}
