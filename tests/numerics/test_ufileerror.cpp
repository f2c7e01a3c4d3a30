/*
 * Tests how errors raised while reading a file are wrapped and shown. ReadingFile runs a reader
 * and turns an input error into an EFileError that holds the file, an optional line and the
 * original error nested inside. ThrowInFile and ReadEachLine also add a cause text. ErrorText
 * shows the original text, then any cause, then "File: name, line N". The file part is dropped
 * when the first line already names the file as a whole word. Errors of other kinds, and errors
 * raised outside any file, pass through unchanged.
 */
#include "ufileerror.h"
#include "ustrlist.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <vector>

using namespace pardel;

namespace {

// The error that leaves Read, as ErrorText shows it.
std::string ShownError(const std::function<void()>& Read) {
  try {
    // Only std::exception is caught; anything else leaves ShownError.
    Read();
  } catch (const std::exception& e) {
    return ErrorText(e);
  }
  // This marks a reader that raised nothing, so it cannot be confused with any error text.
  return "no error";
}

} // namespace

TEST(ErrorText, NamesTheFileOnceAndTheLineWhereKnown) {
  // In the "whole word" cases, "a" inside "a.svm" or "data" does not count as naming file "a", so
  // the file line is still added. An empty file name adds nothing at all.
  const struct {
    const char* what;
    std::function<void()> read;
    const char* shown;
  } cases[] = {
      {"a reader's text with its file and line",
       [] { ReadingFile("x.svm", 80, [] { throw EConvertError("\"x\" is an invalid float"); }); },
       "\"x\" is an invalid float\nFile: x.svm, line 80"},
      {"no line known", [] { ReadingFile("x.svm", [] { throw ListIndexError(0); }); },
       "List index (0) out of bounds\nFile: x.svm"},
      {"a first line that names the file",
       [] { ReadingFile("x.svm", [] { throw OpenFileError("x.svm"); }); },
       "Unable to open file \"x.svm\""},
      {"a first line that names the file, and a line",
       [] { ReadingFile("m.xml", 3, [] { throw ECutShort("The file \"m.xml\" is short."); }); },
       "The file \"m.xml\" is short.\nFile: m.xml, line 3"},
      {"a name inside another word is no naming",
       [] { ReadingFile("a", [] { throw ECutShort("a cut at a.svm"); }); }, "a cut at a.svm"},
      {"only a whole word names it", [] { ReadingFile("a", [] { throw OpenFileError("data"); }); },
       "Unable to open file \"data\"\nFile: a"},
      {"the cause in words after the first line",
       [] {
         try {
           throw ListIndexError(6);
         } catch (const EListError&) {
           ThrowInFile("m.xml", 0, "No line holds the end tag.");
         }
       },
       "List index (6) out of bounds\nNo line holds the end tag.\nFile: m.xml"},
      {"the innermost file and line win",
       [] {
         // The outer ReadingFile adds neither its name nor a second file line.
         ReadingFile("outer.sdf",
                     [] { ReadingFile("inner.mat", 4, [] { throw ListIndexError(1); }); });
       },
       "List index (1) out of bounds\nFile: inner.mat, line 4"},
      {"an empty name adds nothing", [] { ReadingFile("", [] { throw OpenFileError(""); }); },
       "Unable to open file \"\""},
      {"an error of no file", [] { throw std::runtime_error("ERROR: GTM type not recognized"); },
       "ERROR: GTM type not recognized"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownError(c.read), c.shown) << c.what;
}

// Over lines loaded whole, index i is line i + 1 of the file, wherever the walk starts; lines of
// no file raise their errors as they are.
TEST(ReadEachLine, NamesTheFilesLineOfTheIndexAndItsCause) {
  std::vector<int> seen;
  const auto read = [&](int i) {
    seen.push_back(i);
    if (i == 4) throw ListIndexError(1);
  };
  // The cause callback receives the caught error and the index, and its text becomes the second
  // line of the message.
  const auto cause = [](const std::exception&, int i) { return "Row " + std::to_string(i) + "."; };
  try {
    ReadEachLine("m.prj", 2, 9, read, cause);
    ADD_FAILURE();
  } catch (const EFileError& e) {
    EXPECT_EQ(e.Line, 5);
    EXPECT_EQ(ErrorText(e), "List index (1) out of bounds\nRow 4.\nFile: m.prj, line 5");
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 4}));
  // With an empty file name, the reader's error passes out unwrapped.
  EXPECT_THROW(ReadEachLine("", 0, 9, read), EListError);
}

TEST(ReadingFile, KeepsTheReadersOwnKindNested) {
  try {
    ReadingFile("x.svm", 2, [] { throw EConvertError("\"x\" is an invalid integer"); });
    FAIL();
  } catch (const EFileError& e) {
    EXPECT_EQ(e.File, "x.svm");
    EXPECT_EQ(e.Line, 2);
    // The original error stays nested inside the EFileError, and CarriesError finds it by type.
    EXPECT_THROW(std::rethrow_if_nested(e), EConvertError);
    EXPECT_TRUE(CarriesError<EConvertError>(e));
    EXPECT_FALSE(CarriesError<EListError>(e));
  }
  // What is no refusal of the input passes as it is.
  EXPECT_THROW(ReadingFile("x.svm", [] { throw std::bad_alloc(); }), std::bad_alloc);
  EXPECT_THROW(ReadingFile("x.svm", [] { throw std::logic_error("bug"); }), std::logic_error);
}
