#include "urandom.h"

#include <ctime>
#include <random>

namespace pardel {

namespace {
struct TGenerator {
  std::mt19937 mt;
  int32_t seed = 0;
  bool restart = true; // the start-up seed 0 counts as written
};

TGenerator& Gen() {
  static TGenerator g;
  return g;
}
} // namespace

int32_t RandSeed() {
  return Gen().seed;
}

void SetRandSeed(int32_t Seed) {
  Gen().seed = Seed;
  Gen().restart = true;
}

void RandomizeFromClock() {
  SetRandSeed(static_cast<int32_t>(std::time(nullptr)));
}

uint32_t RandomU32() {
  TGenerator& g = Gen();
  if (g.restart) {
    g.mt.seed(static_cast<uint32_t>(g.seed));
    g.seed = ~g.seed;
    g.restart = false;
  }
  return static_cast<uint32_t>(g.mt());
}

int32_t Random(int32_t m) {
  // An arithmetic shift floors, so the rule holds for any sign of m.
  const int64_t g = RandomU32();
  return static_cast<int32_t>((g * m) >> 32);
}

double RandomReal() {
  return RandomU32() / 4294967296.0;
}

} // namespace pardel
