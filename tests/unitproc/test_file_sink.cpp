/*
 * Checks TFileSink, which writes through a descriptor it is handed: Replace truncates what the
 * file held, Append goes after it, and a failed write throws EInOutError naming the sink's file.
 */
#include "unitproc_test_util.h"
#include "upendingresults.h"
#include "ustrlist.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace pardel::test {
namespace {

class FileSink : public ScratchDir {};

TEST_F(FileSink, ReplaceCutsWhatTheFileHeldAndAppendGoesOnAfterIt) {
  const std::string name = Path("run.xml");
  WriteLines(name, {"an earlier and longer content"});
  const int fd = open(name.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  TFileSink sink(fd, name);
  sink.Append("tail\n");
  // Replace also drops the "tail" just appended, so only "new" and "more" remain.
  sink.Replace("new\n");
  sink.Append("more\n");
  close(fd);
  EXPECT_EQ(FileLines(name), (std::vector<std::string>{"new", "more"}));
}

// A write that fails names the result file the sink was given, whatever descriptor it holds.
TEST_F(FileSink, AWriteThatFailsNamesTheResultFile) {
  const std::function<void(TFileSink&)> writes[] = {
      [](TFileSink& s) { s.Append("x"); },
      [](TFileSink& s) { s.Replace("x"); },
  };
  for (const auto& write : writes) {
    // Descriptor -1 makes both writes fail with EBADF, whose text ends the message.
    TFileSink sink(-1, "out/run.xml");
    try {
      write(sink);
      ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
      EXPECT_STREQ(e.what(), "Unable to write file \"out/run.xml\" (Bad file descriptor)");
    }
  }
}

} // namespace
} // namespace pardel::test
