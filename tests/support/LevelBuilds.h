// What each level's build of a kernel holds, read from objdump's disassembly of the built
// objects: which instructions and registers, and whether its hot loops touch the stack. The
// tests see there what runs, where a test of results sees only that the bits agree.
#pragma once

#include "uisa.h"

#include <cstdint>
#include <cstdio>
#include <istream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace pardel::test {

struct TInstruction {
  uint64_t Address;
  std::string Mnemonic, Operands;
};

struct TFunction {
  std::string Name; // demangled
  std::vector<TInstruction> Code;
};

// The functions of the output of objdump -d -C -w --no-show-raw-insn.
inline std::vector<TFunction> ParseDisassembly(std::istream& In) {
  static const std::regex header(R"(^[0-9a-f]+ <(.*)>:$)");
  static const std::regex line(R"(^\s*([0-9a-f]+):\s+(\S+)\s*([^#]*?)\s*(#.*)?$)");
  std::vector<TFunction> functions;
  std::smatch m;
  for (std::string text; std::getline(In, text);) {
    if (std::regex_match(text, m, header))
      functions.push_back({m[1], {}});
    else if (!functions.empty() && std::regex_match(text, m, line))
      functions.back().Code.push_back({std::stoull(m[1], nullptr, 16), m[2], m[3]});
  }
  return functions;
}

// The functions of a built object, through the objdump at Objdump.
inline std::vector<TFunction> DisassembleObject(const std::string& Objdump,
                                                const std::string& Object) {
  const std::string command = Objdump + " -d -C -w --no-show-raw-insn '" + Object + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string text;
  char buf[1 << 16];
  for (size_t n; pipe && (n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0;) text.append(buf, n);
  std::istringstream in(text);
  return ParseDisassembly(in);
}

// A level as its build must show it, from the list of levels.
struct TLevelRule {
  std::string Build; // how the name of a function of its builds starts
  const char* Name;
  int Bits;      // of its vectors
  int Registers; // vector registers it may use
  bool Fma;
  bool Baseline; // what every x86-64 processor runs: no VEX or EVEX at all
};

inline const std::vector<TLevelRule>& LevelRules() {
#define PARDEL_LEVEL_RULE(Id, Name, Lanes, Registers, Fma, Features, Flags)                        \
  TLevelRule{"auto pardel::simd::dispatch::Run" #Id "<", Name, (Lanes)*64, Registers, Fma,         \
             TIsaLevel::Id == TIsaLevel::Plain},
  static const std::vector<TLevelRule> rules{PARDEL_ISA_LEVELS(PARDEL_LEVEL_RULE)};
#undef PARDEL_LEVEL_RULE
  return rules;
}

// The level's build and the kernel whose body Function holds; {nullptr, ""} for a function that
// is no level's build. The kernel is the function whose lambda the build runs, without its
// template arguments and with an anonymous namespace written {anonymous}.
inline std::pair<const TLevelRule*, std::string> BuildOf(const TFunction& Function) {
  for (const TLevelRule& rule : LevelRules())
    if (Function.Name.rfind(rule.Build, 0) == 0) {
      std::string rest = Function.Name.substr(rule.Build.size());
      for (size_t a; (a = rest.find("(anonymous namespace)")) != std::string::npos;)
        rest.replace(a, 21, "{anonymous}");
      return {&rule, rest.substr(0, rest.find_first_of("(<"))};
    }
  return {nullptr, ""};
}

inline bool IsFma(const TInstruction& I) {
  return I.Mnemonic.rfind("vfm", 0) == 0 || I.Mnemonic.rfind("vfnm", 0) == 0;
}

// Where the code of one level's build of a kernel breaks its level: wider registers, registers
// past its count, instructions of an encoding or an FMA it lacks, or no arithmetic on doubles at
// its own width (a register move alone does not count: AVX-512 moves xmm16-31 as zmm) unless it
// leaves its loops to a build of its level that it calls. Code is
// every function of the build (GCC may split off cold parts).
inline std::vector<std::string> LevelFaults(const std::vector<TInstruction>& Code,
                                            const TLevelRule& Rule) {
  static const std::regex vector(R"(%([xyz])mm([0-9]+))"), mask(R"(%k[0-7])"),
      arithmetic(R"(v?(add|sub|mul|div|min|max|sqrt|cmp[a-z]*|fn?m[a-z0-9]*)pd)");
  std::vector<std::string> faults;
  bool ownWidth = false, delegates = false;
  constexpr size_t npos = std::string::npos;
  for (const TInstruction& i : Code) {
    const std::string at = i.Mnemonic + " " + i.Operands;
    for (std::sregex_iterator r(i.Operands.begin(), i.Operands.end(), vector), end; r != end; ++r) {
      const int bits = (*r)[1] == "x" ? 128 : (*r)[1] == "y" ? 256 : 512;
      ownWidth = ownWidth || (bits == Rule.Bits && std::regex_match(i.Mnemonic, arithmetic));
      if (bits > Rule.Bits) faults.push_back("a register wider than the level: " + at);
      if (std::stoi((*r)[2]) >= Rule.Registers)
        faults.push_back("a register past the level's count: " + at);
    }
    if (Rule.Baseline && (i.Mnemonic[0] == 'v' || std::regex_search(i.Operands, mask)))
      faults.push_back("a VEX or EVEX instruction: " + at);
    if (!Rule.Fma && IsFma(i)) faults.push_back("an FMA instruction: " + at);
    delegates = delegates || (i.Mnemonic == "call" && i.Operands.find("<" + Rule.Build) != npos);
  }
  if (!ownWidth && !delegates) faults.push_back("no arithmetic at the level's width");
  return faults;
}

// The instructions of the hot loops that read or write the stack: there every accumulator and
// pointer should stay in a register. A hot loop is a straight run of code with a vector
// multiply that a backward jump repeats, with no other jump or call inside: the unrolled inner
// loops of the kernels. (A backward jump around other jumps may only join up with code laid
// out of line, so only straight runs are taken for loops.)
inline std::vector<std::string> HotLoopStackAccesses(const TFunction& F) {
  static const std::regex jump(R"(^(j[a-z]+|call|ret)$)"), target(R"(^([0-9a-f]+) <)");
  bool framePointer = false;
  for (const TInstruction& i : F.Code)
    framePointer = framePointer || (i.Mnemonic == "mov" && i.Operands == "%rsp,%rbp");
  std::vector<std::string> found;
  std::smatch m;
  for (size_t last = 0; last < F.Code.size(); ++last) {
    const TInstruction& back = F.Code[last];
    if (!std::regex_match(back.Mnemonic, jump) || !std::regex_search(back.Operands, m, target))
      continue;
    const uint64_t to = std::stoull(m[1], nullptr, 16);
    size_t first = last;
    while (first > 0 && F.Code[first - 1].Address >= to) --first;
    if (to > back.Address || F.Code[first].Address != to) continue;
    bool straight = true, multiplies = false;
    std::vector<std::string> stack;
    for (size_t k = first; k < last; ++k) {
      const TInstruction& i = F.Code[k];
      straight = straight && !std::regex_match(i.Mnemonic, jump);
      multiplies = multiplies || i.Mnemonic == "mulpd" || i.Mnemonic == "vmulpd" || IsFma(i);
      if (i.Operands.find("(%rsp") != std::string::npos ||
          (framePointer && i.Operands.find("(%rbp") != std::string::npos))
        stack.push_back(i.Mnemonic + " " + i.Operands);
    }
    if (straight && multiplies) found.insert(found.end(), stack.begin(), stack.end());
  }
  return found;
}

} // namespace pardel::test
