// Simulated-annealing steps shared by the tour and colouring searches, and the seeding of
// the process-wide generator that the graph library's random routines share.
#pragma once

#include <cmath>
#include <string>

#include "U_GRAPHES.h"
#include "urandom.h"

namespace pardel {

// Seeds the generator from the clock or with Seed; it restarts at the next draw.
inline void SeedGraphRandom(int32_t Seed, bool UseClock) {
  if (UseClock)
    RandomizeFromClock();
  else
    SetRandSeed(Seed);
}

// Refuses cooling parameters that would keep a temperature step going for ever.
inline void CheckCooling(const T_GRAPHE& G, const std::string& Routine, double Alpha, double Tmin) {
  if (Alpha >= 1) G.Error(Routine + ": Alpha doit etre inferieur a 1");
  if (Tmin <= 0) G.Error(Routine + ": Tmin doit etre positif");
}

// NbSteps temperature steps; step s starts at T0 / 2^s, calls OnStep(s, t) and then Move(t)
// at t, t * Alpha, ... while t >= Tmin, at least once.
template <class TOnStep, class TMove>
void Anneal(int32_t NbSteps, double T0, double Alpha, double Tmin, TOnStep OnStep, TMove Move) {
  double T = T0;
  for (int32_t Step = 0; Step < NbSteps; ++Step) {
    double Temp = T;
    T /= 2;
    OnStep(Step, Temp);
    do {
      Move(Temp);
      Temp *= Alpha;
    } while (Temp >= Tmin);
  }
}

// Whether a worsening by G > 0 is taken at temperature T: never when G / T exceeds 32, else
// with probability exp(-G / T), from one draw.
inline bool AcceptWorse(double G, double T) {
  const double Ratio = G / T;
  if (Ratio > 32.0) return false;
  return RandomReal() < std::exp(-Ratio);
}

} // namespace pardel
