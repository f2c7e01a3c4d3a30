#include "quillon_test_util.h"
#include "utextreader.h"

#include "UGTMXML.h"
#include "ustrlist.h"
#include "usysutils.h"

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
  ReadLnSVM(reader, ERepeatedIndex::KeepLast);
  ReadLnSVM(reader, ERepeatedIndex::KeepLast);
  try {
    ReadLnSVM(reader, ERepeatedIndex::KeepLast);
    ADD_FAILURE();
  } catch (const EFileError& e) {
    EXPECT_EQ(e.Line, 4);
    EXPECT_EQ(ErrorText(e), "List index (1) out of bounds\nAn entry has no \":\" between its "
                            "descriptor index and its value.\nFile: " +
                                file + ", line 4");
    EXPECT_TRUE(CarriesError<EListError>(e));
  }
}

// Every way the suite reads a file turns a failed read, wherever it falls, into an error naming
// the file; the same files read without a fault give all their lines.
TEST(FileReads, AFailedReadIsAnErrorNamingTheFile) {
  TTempDir dir;
  // 10000 lines of 14 bytes: two full read blocks of 65536 bytes, a part of one, then the end.
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "1 1:0.5 2:1.5\n";
  const std::string big = dir.Write("big.svm", text);
  const std::string folder = dir.Path().string();
  const std::string model = Fixture("model_d2_k4_m2.xml");
  using TReader = int (*)(const std::string&);
  const TReader Lines = [](const std::string& FileName) {
    TTextReader reader(FileName);
    int n = 0;
    for (; !reader.Eof(); ++n) reader.ReadLine();
    return n;
  };
  const TReader Whole = [](const std::string& FileName) {
    TStringList lines;
    lines.LoadFromFile(FileName);
    return lines.Count();
  };
  const TReader Model = [](const std::string& FileName) {
    TRGtmOptions options;
    TGTMXML().ReadGTMModel(options, FileName);
    return 0;
  };
  const std::string eio = " (Input/output error)";
  const struct {
    const char* what;
    TReader read;
    std::string file;
    int failingRead;   // 0: none
    std::string error; // empty: all 10000 lines are read
  } cases[] = {
      {"line reader, no fault", Lines, big, 0, ""},
      {"line reader, first read", Lines, big, 1, eio},
      {"line reader, read of the second block", Lines, big, 2, eio},
      {"line reader, read that would find the end", Lines, big, 4, eio},
      {"line reader on a folder", Lines, folder, 0, " (Is a directory)"},
      {"whole file, no fault", Whole, big, 0, ""},
      {"whole file, first read", Whole, big, 1, eio},
      {"whole file, read of the third block", Whole, big, 3, eio},
      {"whole file, read that would find the end", Whole, big, 4, eio},
      {"whole file on a folder", Whole, folder, 0, " (Is a directory)"},
      {"model file, first read", Model, model, 1, eio},
      {"model file, read that would find the end", Model, model, 2, eio},
  };
  for (const auto& c : cases) {
    FailFileReadForTests(c.file, c.failingRead);
    try {
      EXPECT_EQ(c.read(c.file), 10000) << c.what;
      EXPECT_EQ(c.error, "") << c.what;
    } catch (const EFileError& e) {
      EXPECT_EQ(ErrorText(e), "Unable to read file \"" + c.file + "\"" + c.error) << c.what;
      EXPECT_EQ(e.File, c.file) << c.what;
      EXPECT_TRUE(CarriesError<EInOutError>(e)) << c.what;
    }
  }
  FailFileReadForTests({}, 0);
}
