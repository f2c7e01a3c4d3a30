// The vector layer of the kernels. The levels of uisa.h's list become the kernels' keys and
// their builds here: AtLevel builds a kernel body once per level under its target features. The
// helpers are always inlined into the build that calls them, so no vector ever crosses a call and
// each build has its own copy at its own width.
#pragma once

#include "uisa.h"

#include <immintrin.h> // declares the builtins of every level

#include <cstdint>
#include <cstring>

#define PARDEL_INLINE inline __attribute__((always_inline))

namespace pardel::simd {

// A level of the list in uisa.h: its setting, its lanes of doubles, its vector registers and
// whether it has FMA. TPlain, TAvx2, ... are the kernels' keys: a kernel takes its tiles and
// its choices from them.
#define PARDEL_LEVEL_TYPE(Id, Name, Lanes, VectorRegisters, HasFma, Features, Flags)               \
  struct T##Id {                                                                                   \
    static constexpr TIsaLevel Level = TIsaLevel::Id;                                              \
    static constexpr int W = Lanes, Registers = VectorRegisters;                                   \
    static constexpr bool Fma = HasFma;                                                            \
  };
PARDEL_ISA_LEVELS(PARDEL_LEVEL_TYPE)
#undef PARDEL_LEVEL_TYPE

template <int W> struct TTypes {
  typedef double Vec __attribute__((vector_size(W * sizeof(double))));
  typedef double VecU __attribute__((vector_size(W * sizeof(double)), aligned(8)));
  typedef int64_t Int __attribute__((vector_size(W * sizeof(double))));
  typedef uint64_t UInt __attribute__((vector_size(W * sizeof(double))));
};
template <int W> using TVec = typename TTypes<W>::Vec;
template <int W> using TInt = typename TTypes<W>::Int;
template <int W> using TUInt = typename TTypes<W>::UInt;

template <int W> PARDEL_INLINE TVec<W> Load(const double* p) {
  return *reinterpret_cast<const typename TTypes<W>::VecU*>(p);
}
template <int W> PARDEL_INLINE void Store(double* p, TVec<W> v) {
  *reinterpret_cast<typename TTypes<W>::VecU*>(p) = v;
}
template <int W> PARDEL_INLINE TVec<W> Splat(double x) {
  return TVec<W>{} + x;
}

// The first Count lanes, whole vectors when Count covers them all; the rest 0 or untouched.
template <int W> PARDEL_INLINE TVec<W> LoadPart(const double* p, int Count) {
  if (Count >= W) return Load<W>(p);
  TVec<W> v = Splat<W>(0.0);
  for (int l = 0; l < W; ++l)
    if (l < Count) v[l] = p[l];
  return v;
}
template <int W> PARDEL_INLINE void StorePart(double* p, TVec<W> v, int Count) {
  if (Count >= W) return Store<W>(p, v);
  for (int l = 0; l < W; ++l)
    if (l < Count) p[l] = v[l];
}

// The lanes where a comparison holds, and comparisons that give them, through the compare
// instructions themselves: built from operators, GCC would have to turn masks back into
// conditions where they are combined, and SSE2 and AVX-512F lack the instructions for that.
// The predicates are those of the operators: ordered, so that a NaN lane compares false.
enum : int { CmpEq = 0x00, CmpLt = 0x01, CmpLe = 0x02, CmpGt = 0x0e, CmpGe = 0x0d };

// All bits set per lane below AVX-512, a bit per lane at AVX-512.
template <int W> struct TMaskOf { using Type = TInt<W>; };
template <> struct TMaskOf<8> { using Type = unsigned char; };
template <int W> using TMask = typename TMaskOf<W>::Type;

template <int P, int W> PARDEL_INLINE TMask<W> Compare(TVec<W> a, TVec<W> b) {
  if constexpr (W == 8)
    return __builtin_ia32_cmppd512_mask(a, b, P, 0xff, _MM_FROUND_CUR_DIRECTION);
  else if constexpr (W == 4)
    return (TInt<4>)__builtin_ia32_cmppd256(a, b, P);
  else if constexpr (P == CmpEq)
    return (TInt<2>)__builtin_ia32_cmpeqpd(a, b);
  else if constexpr (P == CmpLt)
    return (TInt<2>)__builtin_ia32_cmpltpd(a, b);
  else if constexpr (P == CmpLe)
    return (TInt<2>)__builtin_ia32_cmplepd(a, b);
  else if constexpr (P == CmpGt)
    return (TInt<2>)__builtin_ia32_cmpltpd(b, a);
  else
    return (TInt<2>)__builtin_ia32_cmplepd(b, a);
}

// True when every lane of the mask is set.
template <int W> PARDEL_INLINE bool All(TMask<W> m) {
  if constexpr (W == 8)
    return m == 0xff;
  else if constexpr (W == 4)
    return __builtin_ia32_movmskpd256((TVec<4>)m) == 0xf;
  else
    return __builtin_ia32_movmskpd((TVec<2>)m) == 0x3;
}

// a where the mask is set, b elsewhere, bit for bit.
template <int W> PARDEL_INLINE TVec<W> Select(TMask<W> m, TVec<W> a, TVec<W> b) {
  if constexpr (W == 8)
    return __builtin_ia32_blendmpd_512_mask(b, a, m);
  else if constexpr (W == 4)
    return __builtin_ia32_blendvpd256(b, a, (TVec<4>)m);
  else
    return (TVec<2>)(((TInt<2>)a & m) | ((TInt<2>)b & ~m));
}

template <int W> PARDEL_INLINE TMask<W> Equal(TVec<W> a, TVec<W> b) {
  return Compare<CmpEq, W>(a, b);
}
template <int W> PARDEL_INLINE TMask<W> Less(TVec<W> a, TVec<W> b) {
  return Compare<CmpLt, W>(a, b);
}
template <int W> PARDEL_INLINE TMask<W> LessEq(TVec<W> a, TVec<W> b) {
  return Compare<CmpLe, W>(a, b);
}
template <int W> PARDEL_INLINE TMask<W> Greater(TVec<W> a, TVec<W> b) {
  return Compare<CmpGt, W>(a, b);
}
template <int W> PARDEL_INLINE TMask<W> GreaterEq(TVec<W> a, TVec<W> b) {
  return Compare<CmpGe, W>(a, b);
}

template <int W> PARDEL_INLINE TInt<W> Select(TMask<W> m, TInt<W> a, TInt<W> b) {
  return (TInt<W>)Select<W>(m, (TVec<W>)a, (TVec<W>)b);
}

// Transposes W rows of W values: afterwards c[j][i] holds what c[i][j] held.
PARDEL_INLINE void Transpose(TVec<2>* c) {
  const TVec<2> a = c[0];
  c[0] = __builtin_shufflevector(a, c[1], 0, 2);
  c[1] = __builtin_shufflevector(a, c[1], 1, 3);
}
PARDEL_INLINE void Transpose(TVec<4>* c) {
  const TVec<4> t0 = __builtin_shufflevector(c[0], c[1], 0, 4, 2, 6);
  const TVec<4> t1 = __builtin_shufflevector(c[0], c[1], 1, 5, 3, 7);
  const TVec<4> t2 = __builtin_shufflevector(c[2], c[3], 0, 4, 2, 6);
  const TVec<4> t3 = __builtin_shufflevector(c[2], c[3], 1, 5, 3, 7);
  c[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
  c[1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
  c[2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
  c[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}
PARDEL_INLINE void Transpose(TVec<8>* c) {
  TVec<8> t[8], u[8];
  for (int i = 0; i < 8; i += 2) {
    t[i] = __builtin_shufflevector(c[i], c[i + 1], 0, 8, 2, 10, 4, 12, 6, 14);
    t[i + 1] = __builtin_shufflevector(c[i], c[i + 1], 1, 9, 3, 11, 5, 13, 7, 15);
  }
  for (int i = 0; i < 8; i += 4)
    for (int h = 0; h < 2; ++h) {
      u[i + h] = __builtin_shufflevector(t[i + h], t[i + h + 2], 0, 1, 8, 9, 4, 5, 12, 13);
      u[i + h + 2] = __builtin_shufflevector(t[i + h], t[i + h + 2], 2, 3, 10, 11, 6, 7, 14, 15);
    }
  for (int h = 0; h < 4; ++h) {
    c[h] = __builtin_shufflevector(u[h], u[h + 4], 0, 1, 2, 3, 8, 9, 10, 11);
    c[h + 4] = __builtin_shufflevector(u[h], u[h + 4], 4, 5, 6, 7, 12, 13, 14, 15);
  }
}

// u := [lo[0], .., lo[W/2 - 1], hi[0], .., hi[W/2 - 1]]: two rows' halves side by side. (No
// vector is returned, as that draws GCC's ABI note in files built without it.)
template <int W> PARDEL_INLINE void LoadHalves(const double* lo, const double* hi, TVec<W>& u) {
  if constexpr (W == 2) {
    u = TVec<W>{*lo, *hi};
  } else {
    TVec<W / 2> l, h;
    std::memcpy(&l, lo, sizeof l);
    std::memcpy(&h, hi, sizeof h);
    if constexpr (W == 4)
      u = __builtin_shufflevector(l, h, 0, 1, 2, 3);
    else
      u = __builtin_shufflevector(l, h, 0, 1, 2, 3, 4, 5, 6, 7);
  }
}

// u[r] holds columns c..c+W/2-1 of row r in its low half and of row r + W/2 in its high half
// (r < W/2). Transposing each half turns u[k] into column c + k of all W rows.
PARDEL_INLINE void TransposeHalves(TVec<2>*) {}
PARDEL_INLINE void TransposeHalves(TVec<4>* u) {
  const TVec<4> t = __builtin_shufflevector(u[0], u[1], 0, 4, 2, 6);
  u[1] = __builtin_shufflevector(u[0], u[1], 1, 5, 3, 7);
  u[0] = t;
}
PARDEL_INLINE void TransposeHalves(TVec<8>* u) {
  const TVec<8> a0 = __builtin_shufflevector(u[0], u[1], 0, 8, 2, 10, 4, 12, 6, 14);
  const TVec<8> a1 = __builtin_shufflevector(u[0], u[1], 1, 9, 3, 11, 5, 13, 7, 15);
  const TVec<8> a2 = __builtin_shufflevector(u[2], u[3], 0, 8, 2, 10, 4, 12, 6, 14);
  const TVec<8> a3 = __builtin_shufflevector(u[2], u[3], 1, 9, 3, 11, 5, 13, 7, 15);
  u[0] = __builtin_shufflevector(a0, a2, 0, 1, 8, 9, 4, 5, 12, 13);
  u[1] = __builtin_shufflevector(a1, a3, 0, 1, 8, 9, 4, 5, 12, 13);
  u[2] = __builtin_shufflevector(a0, a2, 2, 3, 10, 11, 6, 7, 14, 15);
  u[3] = __builtin_shufflevector(a1, a3, 2, 3, 10, 11, 6, 7, 14, 15);
}

// y - z. Where the level has FMA, as y * 1 - z on the multiplier pipes: a fused multiply-add
// by 1 rounds once, as the subtraction does, so its bits are the same, and a kernel can move
// some of its subtractions off the adders.
template <class L> PARDEL_INLINE TVec<L::W> SubtractOnMultiplier(TVec<L::W> y, double z) {
#ifndef __clang__ // which builds the plain level alone (see AtLevel) and lacks these builtins
  if constexpr (L::Fma && L::W == 8)
    return __builtin_ia32_vfmsubpd512_mask(
        y, Splat<8>(1.0), __builtin_ia32_broadcastsd512(TVec<2>{z, z}, Splat<8>(0.0), -1), -1,
        _MM_FROUND_CUR_DIRECTION);
  if constexpr (L::Fma && L::W == 4)
    return __builtin_ia32_vfmsubpd256(y, Splat<4>(1.0),
                                      __builtin_ia32_vbroadcastsd_pd256(TVec<2>{z, z}));
  static_assert(!L::Fma || L::W == 4 || L::W == 8, "no multiply-subtract of this width");
#endif
  return y - z;
}

namespace dispatch {

// The level of the build that ran last on this thread, for the tests of the dispatch.
inline thread_local TIsaLevel LastBuild = TIsaLevel::Plain;

template <class L, class Body> PARDEL_INLINE auto Run(const Body& B) {
  LastBuild = L::Level;
  return B.template operator()<L>();
}

// The build of each level: a function of its own under the level's target features, so that
// its loops keep their registers and hold only the level's instructions. (clang, which runs
// the plain build alone, takes one string of features only.)
#ifdef __clang__
#define PARDEL_TARGET(Features)
#else
#define PARDEL_TARGET(Features) , target Features
#endif
#define PARDEL_LEVEL_BUILD(Id, Name, Lanes, Registers, Fma, Features, Flags)                       \
  template <class Body>                                                                            \
  __attribute__((noinline PARDEL_TARGET(Features))) auto Run##Id(const Body& B) {                  \
    return Run<T##Id>(B);                                                                          \
  }
PARDEL_ISA_LEVELS(PARDEL_LEVEL_BUILD)
#undef PARDEL_LEVEL_BUILD
#undef PARDEL_TARGET

} // namespace dispatch

// Runs Body, a lambda template [&]<class L>() PARDEL_BODY { ... } on the level L (TPlain,
// TAvx2, ...), in the build of Level. A kernel reads the level once per call and passes it to
// every AtLevel of that call. clang, which builds only the fuzz harnesses' copy of the
// kernels, runs the plain build alone: it takes a level's builtins only in functions of that
// level, and the helpers that hold them have none.
template <class Body> auto AtLevel(TIsaLevel Level, const Body& B) {
#ifndef __clang__
  switch (Level) {
#define PARDEL_LEVEL_CASE(Id, ...)                                                                 \
  case TIsaLevel::Id:                                                                              \
    return dispatch::Run##Id(B);
    PARDEL_ISA_LEVELS(PARDEL_LEVEL_CASE)
#undef PARDEL_LEVEL_CASE
  }
#endif
  (void)Level;
  return dispatch::RunPlain(B);
}
template <class Body> auto AtLevel(const Body& B) {
  return AtLevel(IsaLevel(), B);
}

// Runs Body in the build of the level L alone, from a kernel body of that level: a function of
// its own, for a loop that needs the registers to itself.
template <class L, class Body> PARDEL_INLINE auto InBuildOf(const Body& B) {
#define PARDEL_LEVEL_IF(Id, ...)                                                                   \
  if constexpr (L::Level == TIsaLevel::Id)                                                         \
    return dispatch::Run##Id(B);                                                                   \
  else
  PARDEL_ISA_LEVELS(PARDEL_LEVEL_IF)
#undef PARDEL_LEVEL_IF
  static_assert(L::Level == TIsaLevel::Plain, "a level without a build");
}

// For tests: the level of the build of the last kernel body this thread ran.
inline TIsaLevel LastBuildForTests() {
  return dispatch::LastBuild;
}

} // namespace pardel::simd

// What a kernel body's lambda is marked with: inlined into each level's build.
#define PARDEL_BODY __attribute__((always_inline))
