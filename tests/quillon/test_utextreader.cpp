#include "quillon_test_util.h"
#include "utextreader.h"

#include <gtest/gtest.h>

using namespace pardel;

// The reader's line is the file's own: it counts every line returned, across reads, skipped
// lines and line ends of every kind, and starts again with the file.
TEST(TextReader, KnowsTheLineOfTheFileItReturnedLast) {
  TTempDir dir;
  TTextReader reader(dir.Write("l.txt", "a\r\nb\rc\n\nd"));
  EXPECT_EQ(reader.Line(), 0);
  SkipLines(reader, 2);
  EXPECT_EQ(reader.Line(), 2);
  EXPECT_EQ(reader.ReadLine(), "c");
  EXPECT_EQ(reader.ReadLine(), "");
  EXPECT_EQ(reader.ReadLine(), "d");
  EXPECT_EQ(reader.Line(), 5);
  EXPECT_EQ(reader.ReadLine(), ""); // at the end no line is returned
  EXPECT_EQ(reader.Line(), 5);
  reader.Reset();
  EXPECT_EQ(reader.Line(), 0);
  EXPECT_EQ(reader.ReadLine(), "a");
  EXPECT_EQ(reader.Line(), 1);
}

// A line the SVM reader refuses is named once, in the error's line, with what the refusal
// means for the line.
TEST(TextReader, ARefusedSVMLineNamesItsFileAndLine) {
  TTempDir dir;
  const std::string file = dir.Write("r.svm", "1 1:1\n1 2:1\n1 3:1\n1 4\n");
  TTextReader reader(file);
  SkipLines(reader, 1);
  ReadLnSVM(reader);
  ReadLnSVM(reader);
  try {
    ReadLnSVM(reader);
    ADD_FAILURE();
  } catch (const EFileError& e) {
    EXPECT_EQ(e.Line, 4);
    EXPECT_EQ(ErrorText(e), "List index (1) out of bounds\nAn entry has no \":\" between its "
                            "descriptor index and its value.\nFile: " +
                                file + ", line 4");
    EXPECT_TRUE(CarriesError<EListError>(e));
  }
}
