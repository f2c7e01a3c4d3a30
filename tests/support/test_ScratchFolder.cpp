// The scratch folder every test program writes in.
#include "ScratchFolder.h"

#include <gmock/gmock.h>

namespace pardel::test {
namespace {

// Two folders made with one prefix must still get different names. A file written through Write
// into a subfolder must land at File's path with its bytes as given, and the whole tree must be
// gone once the inner scope's destructors have run.
TEST(ScratchFolder, IsNewAndGoesWithEverythingInIt) {
  std::filesystem::path made;
  {
    const TScratchFolder one("support_"), two("support_");
    EXPECT_NE(one.Path(), two.Path());
    EXPECT_TRUE(std::filesystem::is_directory(one.Path()));
    std::filesystem::create_directory(one.File("sub"));
    EXPECT_EQ(one.Write("sub/a.txt", "a\r\nb"), one.File("sub/a.txt"));
    // "a\r\nb" is four bytes, and the binary stream writes the CR LF pair as it stands, so a size
    // of 4 shows no line ending was added or dropped.
    EXPECT_EQ(std::filesystem::file_size(one.File("sub/a.txt")), 4u);
    made = one.Path();
  }
  EXPECT_FALSE(std::filesystem::exists(made));
}

// mkdtemp cannot create a folder under a parent that does not exist. The constructor then throws
// system_error with ENOENT and the full XXXXXX pattern, and Write into that missing folder fails
// on its stream.
TEST(ScratchFolder, AFolderOrFileThatCannotBeMadeIsAnError) {
  const TScratchFolder parent("support_");
  try {
    const TScratchFolder inside("x_", parent.Path() / "missing");
    ADD_FAILURE() << "made " << inside.Path();
  } catch (const std::system_error& e) {
    EXPECT_THAT(e.what(), ::testing::StartsWith("cannot make the scratch folder " +
                                                (parent.Path() / "missing/x_XXXXXX").string()));
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
  }
  EXPECT_THROW(parent.Write("missing/a.txt", "a"), std::runtime_error);
}

} // namespace
} // namespace pardel::test
