#include "commit_fixture.h"

namespace pardel::test {

TSeam Seam;

std::string TextOf(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TFolder Contents(const std::string& Dir) {
  TFolder files;
  for (const auto& entry : std::filesystem::directory_iterator(Dir)) {
    std::string& shown = files[entry.path().filename().string()];
    if (entry.is_symlink())
      shown = "<link to " + std::filesystem::read_symlink(entry.path()).string() + ">";
    else if (entry.is_directory())
      shown = "<folder>";
    else
      shown = entry.is_regular_file() ? TextOf(entry.path().string()) : "<special>";
  }
  return files;
}

int SeamHook(const char* Call, const std::string& Name) {
  Seam.Calls.emplace_back(Call, Name);
  if (static_cast<int>(Seam.Calls.size()) == Seam.ExitAt) _exit(3);
  return Seam.Fail ? Seam.Fail(Call, Name) : 0;
}

// Where a test's folder is: on a file system held in memory, where the tables' thousands of
// syncs cost nothing (what each sync covers is tested through the seam), or on the disk of the
// build tree, which lists a folder's entries in another order.
std::filesystem::path ScratchParent(const std::string& Where) {
  if (Where.rfind("disk", 0) == 0) return PARDEL_DISK_SCRATCH;
  return std::filesystem::is_directory("/dev/shm") ? "/dev/shm"
                                                   : std::filesystem::temp_directory_path();
}

INSTANTIATE_TEST_SUITE_P(InMemoryAndOnDisk, Commit, ::testing::Values("memory", "disk"),
                         [](const auto& Info) { return Info.param; });
INSTANTIATE_TEST_SUITE_P(InMemory, CommitEveryStep,
                         ::testing::Values("memory/0", "memory/1", "memory/2", "memory/3"),
                         [](const auto& Info) { return "memory_" + Info.param.substr(7); });

} // namespace pardel::test
