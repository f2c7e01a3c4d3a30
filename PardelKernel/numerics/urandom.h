// The process-wide MT19937 generator. Its seed is 0 at program start; writing a seed
// restarts the generator from that value at the next draw, after which the seed reads
// as the bitwise complement of the written value.
#pragma once

#include <cstdint>

namespace pardel {

int32_t RandSeed();
void SetRandSeed(int32_t Seed);
// Seeds from the clock: the current time in seconds since 1970.
void RandomizeFromClock();
// The generator's next 32-bit output.
uint32_t RandomU32();
// An integer in 0..m-1: floor(g * m / 2^32).
int32_t Random(int32_t m);
// A real in [0, 1): g / 2^32.
double RandomReal();

} // namespace pardel
