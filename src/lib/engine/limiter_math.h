#pragma once
// The C library's single-precision base-10 logarithm and power of ten, done
// again in double lanes so that a run of them vectorises, giving glibc's
// results bit for bit (glibc 2.36 on x86-64, as on Debian 12; its log10f is
// the older routine that later releases replaced).
//
// log10f there reduces x to [0.5, 2) and calls logf, then combines in float:
// z = y log10(2)lo + logf(x) / ln 10, then z + y log10(2)hi. logf and powf are
// the table-driven routines: a 16-entry table of 1/c and log(c), a short
// polynomial in r = z/c - 1, all in double, rounded to float once at the end;
// powf(10, y) is exp2(y log2(10)) with a 32-entry table of 2^(i/32).
//
// glibc picks one of two builds of logf and powf when it loads: on a CPU with
// FMA and AVX2 the compiler has fused each a x b + c of the source into one
// rounding; elsewhere every product and sum rounds on its own. Fused
// selects which one to reproduce; the file compiles with contraction off, so
// only the explicit fused steps below fuse. (On the limiter's inputs the two
// builds happen to give the same floats; each copy is checked against the
// library on every one of them.)
//
// Everything is an inline function on plain values, meant to be inlined
// into a loop over a run; each handles only the inputs the limiter can give
// (see each function).

#include <bit>
#include <cmath>
#include <cstdint>

namespace zumbak::limiter_math {

#if defined(__GNUC__)
#define ZUMBAK_LANE_INLINE [[gnu::always_inline]] inline
#else
#define ZUMBAK_LANE_INLINE inline
#endif

// c ? a : b, worked out on the bits so that both sides are always computed:
// a plain choice lets the compiler move a side's arithmetic under a branch,
// which stops the loop from vectorising.
ZUMBAK_LANE_INLINE float pick(bool c, float a, float b) {
  const uint32_t mask = 0u - static_cast<uint32_t>(c);
  return std::bit_cast<float>((std::bit_cast<uint32_t>(a) & mask) |
                              (std::bit_cast<uint32_t>(b) & ~mask));
}

// a x b + c, with one rounding when Fused.
template <bool Fused>
ZUMBAK_LANE_INLINE double mul_add(double a, double b, double c) {
  if constexpr (Fused) {
    return std::fma(a, b, c);
  } else {
    return a * b + c;
  }
}

// logf's table: 1/c and log(c) for the 16 subintervals of [0x3f330000, 2 x
// that), then the polynomial and ln 2.
inline constexpr double kLogInvC[16] = {
    0x1.661ec79f8f3bep+0, 0x1.571ed4aaf883dp+0,
    0x1.49539f0f010bp+0,  0x1.3c995b0b80385p+0,
    0x1.30d190c8864a5p+0, 0x1.25e227b0b8eap+0,
    0x1.1bb4a4a1a343fp+0, 0x1.12358f08ae5bap+0,
    0x1.0953f419900a7p+0, 0x1p+0,
    0x1.e608cfd9a47acp-1, 0x1.ca4b31f026aap-1,
    0x1.b2036576afce6p-1, 0x1.9c2d163a1aa2dp-1,
    0x1.886e6037841edp-1, 0x1.767dcf5534862p-1,
};
inline constexpr double kLogC[16] = {
    -0x1.57bf7808caadep-2, -0x1.2bef0a7c06ddbp-2,
    -0x1.01eae7f513a67p-2, -0x1.b31d8a68224e9p-3,
    -0x1.6574f0ac07758p-3, -0x1.1aa2bc79c81p-3,
    -0x1.a4e76ce8c0e5ep-4, -0x1.1973c5a611cccp-4,
    -0x1.252f438e10c1ep-5, 0x0p+0,
    0x1.aa5aa5df25984p-5,  0x1.c5e53aa362eb4p-4,
    0x1.526e57720db08p-3,  0x1.bc2860d22477p-3,
    0x1.1058bc8a07ee1p-2,  0x1.4043057b6ee09p-2,
};
inline constexpr double kLogPoly[3] = {-0x1.00ea348b88334p-2, 0x1.5575b0be00b6ap-2,
                                       -0x1.ffffef20a4123p-2};
inline constexpr double kLn2 = 0x1.62e42fefa39efp-1;
inline constexpr uint32_t kLogOff = 0x3f330000;

// logf(x) for the bits of a positive normal finite float x.
template <bool Fused>
ZUMBAK_LANE_INLINE float logf_bits(uint32_t ix) {
  const uint32_t tmp = ix - kLogOff;
  const uint64_t i = (tmp >> 19) % 16;
  const int32_t k = static_cast<int32_t>(tmp) >> 23;
  const uint32_t iz = ix - (tmp & 0xff800000u);
  const double z = std::bit_cast<float>(iz);
  const double r = mul_add<Fused>(z, kLogInvC[i], -1.0);
  const double y0 = mul_add<Fused>(static_cast<double>(k), kLn2, kLogC[i]);
  const double r2 = r * r;
  double y = mul_add<Fused>(kLogPoly[1], r, kLogPoly[2]);
  y = mul_add<Fused>(kLogPoly[0], r2, y);
  y = mul_add<Fused>(y, r2, y0 + r);
  // logf(1) is +0 exactly, not what the table gives.
  return pick(ix == 0x3f800000u, 0.0f, static_cast<float>(y));
}

// log10f(x) for a positive normal finite float x.
template <bool Fused>
ZUMBAK_LANE_INLINE float log10f(float x) {
  constexpr float kInvLn10 = std::bit_cast<float>(0x3ede5bd9u);
  constexpr float kLog10Of2Hi = std::bit_cast<float>(0x3e9a2080u);
  constexpr float kLog10Of2Lo = std::bit_cast<float>(0x355427dbu);
  const uint32_t hx = std::bit_cast<uint32_t>(x);
  const int32_t k = static_cast<int32_t>(hx >> 23) - 127;
  const uint32_t below_one = static_cast<uint32_t>(k) >> 31;
  const uint32_t reduced = (hx & 0x007fffffu) | ((0x7fu - below_one) << 23);
  const float y = static_cast<float>(k + static_cast<int32_t>(below_one));
  const float z = y * kLog10Of2Lo + kInvLn10 * logf_bits<Fused>(reduced);
  return z + y * kLog10Of2Hi;
}

// powf's table for log2: 1/c (as logf's) and log2(c), then the polynomial.
inline constexpr double kLog2C[16] = {
    -0x1.efec65b963019p-2, -0x1.b0b6832d4fca4p-2,
    -0x1.7418b0a1fb77bp-2, -0x1.39de91a6dcf7bp-2,
    -0x1.01d9bf3f2b631p-2, -0x1.97c1d1b3b7afp-3,
    -0x1.2f9e393af3c9fp-3, -0x1.960cbbf788d5cp-4,
    -0x1.a6f9db6475fcep-5, 0x0p+0,
    0x1.338ca9f24f53dp-4,  0x1.476a9543891bap-3,
    0x1.e840b4ac4e4d2p-3,  0x1.40645f0c6651cp-2,
    0x1.88e9c2c1b9ff8p-2,  0x1.ce0a44eb17bccp-2,
};
inline constexpr double kLog2Poly[5] = {0x1.27616c9496e0bp-2, -0x1.71969a075c67ap-2,
                                        0x1.ec70a6ca7baddp-2, -0x1.7154748bef6c8p-1,
                                        0x1.71547652ab82bp0};

// powf's log2(x) in double, for the bits of a positive normal finite x.
template <bool Fused>
ZUMBAK_LANE_INLINE double log2_bits(uint32_t ix) {
  const uint32_t tmp = ix - kLogOff;
  const uint64_t i = (tmp >> 19) % 16;
  const uint32_t top = tmp & 0xff800000u;
  const uint32_t iz = ix - top;
  const int32_t k = static_cast<int32_t>(top) >> 23;
  const double z = std::bit_cast<float>(iz);
  const double r = mul_add<Fused>(z, kLogInvC[i], -1.0);
  const double y0 = kLog2C[i] + static_cast<double>(k);
  const double r2 = r * r;
  const double y = mul_add<Fused>(kLog2Poly[0], r, kLog2Poly[1]);
  const double p = mul_add<Fused>(kLog2Poly[2], r, kLog2Poly[3]);
  const double r4 = r2 * r2;
  double q = mul_add<Fused>(kLog2Poly[4], r, y0);
  q = mul_add<Fused>(p, r2, q);
  return mul_add<Fused>(y, r4, q);
}

// exp2f's table: the bits of 2^(i/32) less i << 47, then the polynomial.
inline constexpr uint64_t kExp2Table[32] = {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51,
    0x3fef72b83c7d517b, 0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1,
    0x3fef06fe0a31b715, 0x3feef1a7373aa9cb, 0x3feedea64c123422, 0x3feece086061892d,
    0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429, 0x3feea47eb03a5585,
    0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d,
    0x3feee89f995ad3ad, 0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069,
    0x3fef5818dcfba487, 0x3fef7c97337b9b5f, 0x3fefa4afa2a490da, 0x3fefd0765b6e4540,
};
inline constexpr double kExp2Poly[3] = {0x1.c6af84b912394p-5, 0x1.ebfce50fac4f3p-3,
                                        0x1.62e42ff0c52d6p-1};
// Adding this rounds a double of magnitude below 2^46 to a multiple of 1/32,
// leaving 32 x that multiple in the low bits.
inline constexpr double kExp2Shift = 0x1.8p+52 / 32;

// powf's log2(10).
template <bool Fused>
ZUMBAK_LANE_INLINE double log2_of_10() {
  return log2_bits<Fused>(std::bit_cast<uint32_t>(10.0f));
}

// powf(10, y) for a finite y with |y log2(10)| < 126 that is not 0 (powf
// answers 0, infinities and anything beyond that bound on other paths);
// log2_10 is log2_of_10<Fused>().
template <bool Fused>
ZUMBAK_LANE_INLINE float exp10f(float y, double log2_10) {
  const double xd = static_cast<double>(y) * log2_10;
  const double shifted = xd + kExp2Shift;
  const uint64_t ki = std::bit_cast<uint64_t>(shifted);
  const double r = xd - (shifted - kExp2Shift);
  const double s = std::bit_cast<double>(kExp2Table[ki % 32] + (ki << 47));
  const double z = mul_add<Fused>(kExp2Poly[0], r, kExp2Poly[1]);
  const double r2 = r * r;
  double p = mul_add<Fused>(kExp2Poly[2], r, 1.0);
  p = mul_add<Fused>(z, r2, p);
  return static_cast<float>(p * s);
}

}  // namespace zumbak::limiter_math
