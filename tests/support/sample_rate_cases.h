#pragma once
// Host sample rates at and just past both ends of the range the plug-in
// takes (8 kHz to 768 kHz), the rates hosts use, and the absurd ones a
// hostile host may send: each with whether the plug-in is to take it.

#include <limits>

namespace zumbak::testing {

struct SampleRateCase {
  double rate;
  bool taken;
};

inline constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

inline constexpr SampleRateCase kSampleRateCases[] = {
    {8000.0, true},     {44100.0, true},     {48000.0, true},      {96000.0, true},
    {384000.0, true},   {768000.0, true},    {7999.999999, false}, {768000.000001, false},
    {1.0, false},       {1e-300, false},     {1e6, false},         {1e9, false},
    {2e9, false},       {1e12, false},       {3.4e38, false},      {1e39, false},
    {1e300, false},     {0.0, false},        {-0.0, false},        {-48000.0, false},
    {kInfinity, false}, {-kInfinity, false}, {kNotANumber, false},
};

}  // namespace zumbak::testing
