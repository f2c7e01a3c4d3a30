// A level of a test build only (cmake -DPARDEL_EXTRA_LEVELS=<this file>): AVX2 without FMA,
// which shares the width and the registers of avx2 but not its multiply-subtract. It shows
// that a level is one line of the list, and must give the plain bits like every other.
#define PARDEL_EXTRA_ISA_LEVELS(X) X(Avx2NoFma, "avx2nofma", 4, 16, false, ("avx2"), "avx2")
