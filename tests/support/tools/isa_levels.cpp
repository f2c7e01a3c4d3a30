// Prints the instruction-set levels this processor runs, narrowest first, one name a line;
// with --all, every level of the list. Scripts take the levels from here.
#include "uisa.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const bool all = argc == 2 && std::strcmp(argv[1], "--all") == 0;
  if (argc > 2 || (argc == 2 && !all)) {
    std::fprintf(stderr, "usage: isa_levels [--all]\n");
    return 2;
  }
  for (pardel::TIsaLevel level : all ? pardel::AllIsaLevels() : pardel::MachineIsaLevels())
    std::printf("%s\n", pardel::IsaLevelName(level));
  return 0;
}
