#include "voices/dsp/biquad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace zumbak::testing {
namespace {

// Steady-state gain of a section for a sine at hz: drive it for a second and
// take the peak of the last half.
double measured_gain(Biquad filter, double hz, double rate) {
  const int n = static_cast<int>(rate);
  double peak = 0.0;
  for (int i = 0; i < n; ++i) {
    const float x = static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / rate));
    const float y = filter.process(x);
    if (i >= n / 2) peak = std::max(peak, std::abs(static_cast<double>(y)));
  }
  return peak;
}

double decibels(double gain) {
  return 20.0 * std::log10(gain);
}

struct ResponseCase {
  const char* what;
  FilterType type;
  double hz;
  double q;
  double probe_hz;
  double expected_db;
  double tolerance_db;
};

// Low-pass and high-pass take the Web Audio default Q read as sqrt(1/2) dB:
// +0.71 dB at the cut-off, unity in the pass band. The band-pass is 0 dB at
// its centre and -3 dB at the band edges, which for this bilinear design sit
// where tan(pi f / rate) = tan(pi f0 / rate) x (sqrt(1 + 1/(4Q^2)) +- 1/(2Q)).
TEST(Biquad, MagnitudeResponseMatchesTheDesign) {
  const double rate = 48000.0;
  const double q_gain_db = std::sqrt(0.5);
  auto edge = [rate](double hz, double q, double sign) {
    const double ratio = std::sqrt(1.0 + 1.0 / (4.0 * q * q)) + sign / (2.0 * q);
    return rate / std::numbers::pi * std::atan(ratio * std::tan(std::numbers::pi * hz / rate));
  };
  const ResponseCase cases[] = {
      {"low-pass at cut-off", FilterType::LowPass, 2000.0, 0.0, 2000.0, q_gain_db, 0.02},
      {"low-pass pass band", FilterType::LowPass, 2000.0, 0.0, 50.0, 0.0, 0.02},
      {"low-pass two octaves up", FilterType::LowPass, 2000.0, 0.0, 8000.0, -24.0, 2.0},
      {"high-pass at cut-off", FilterType::HighPass, 1800.0, 0.0, 1800.0, q_gain_db, 0.02},
      {"high-pass pass band", FilterType::HighPass, 300.0, 0.0, 12000.0, 0.0, 0.02},
      {"high-pass two octaves down", FilterType::HighPass, 7000.0, 0.0, 1750.0, -24.0, 2.0},
      {"band-pass centre", FilterType::BandPass, 1000.0, 1.2, 1000.0, 0.0, 0.02},
      {"band-pass lower edge", FilterType::BandPass, 1000.0, 1.2, edge(1000.0, 1.2, -1.0), -3.0103,
       0.02},
      {"band-pass upper edge", FilterType::BandPass, 1000.0, 1.2, edge(1000.0, 1.2, 1.0), -3.0103,
       0.02},
      {"band-pass Q 1.5 centre", FilterType::BandPass, 800.0, 1.5, 800.0, 0.0, 0.02},
      {"band-pass Q 1 upper edge", FilterType::BandPass, 3500.0, 1.0, edge(3500.0, 1.0, 1.0),
       -3.0103, 0.02},
      {"band-pass 10 kHz lower edge", FilterType::BandPass, 10000.0, 1.0, edge(10000.0, 1.0, -1.0),
       -3.0103, 0.02},
  };
  for (const ResponseCase& c : cases) {
    Biquad filter;
    filter.design(c.type, static_cast<float>(c.hz), static_cast<float>(c.q),
                  static_cast<float>(rate));
    EXPECT_NEAR(decibels(measured_gain(filter, c.probe_hz, rate)), c.expected_db, c.tolerance_db)
        << c.what;
  }
}

TEST(Biquad, DcAndNyquistGains) {
  Biquad low;
  low.design(FilterType::LowPass, 500.0f, 0.0f, 48000.0f);
  EXPECT_NEAR(low.b0 + low.b1 + low.b2, 1.0f + low.a1 + low.a2, 1e-6f);  // unity at DC
  Biquad high;
  high.design(FilterType::HighPass, 5000.0f, 0.0f, 48000.0f);
  EXPECT_NEAR(high.b0 + high.b1 + high.b2, 0.0f, 1e-6f);  // nothing at DC
  Biquad band;
  band.design(FilterType::BandPass, 10000.0f, 1.0f, 48000.0f);
  EXPECT_EQ(band.b1, 0.0f);
  EXPECT_EQ(band.b2, -band.b0);
}

// Above 0.49 x rate (or not a number) the frequency is held at the limit.
TEST(Biquad, FrequencyIsLimitedBelowNyquist) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    FilterType type;
    float hz;
  } cases[] = {{FilterType::LowPass, 8000.0f},
               {FilterType::BandPass, 10000.0f},
               {FilterType::LowPass, nan},
               {FilterType::HighPass, 1.0e9f}};
  for (const auto& c : cases) {
    Biquad limited;
    limited.design(c.type, c.hz, 1.0f, 16000.0f);
    Biquad at_limit;
    at_limit.design(c.type, 7840.0f, 1.0f, 16000.0f);
    EXPECT_EQ(limited.a1, at_limit.a1) << c.hz;
    EXPECT_EQ(limited.a2, at_limit.a2) << c.hz;
    EXPECT_EQ(limited.b0, at_limit.b0) << c.hz;
    EXPECT_FALSE(std::isnan(limited.b0));
  }
  Biquad below;
  below.design(FilterType::HighPass, 7000.0f, 0.0f, 16000.0f);
  Biquad at_limit;
  at_limit.design(FilterType::HighPass, 7840.0f, 0.0f, 16000.0f);
  EXPECT_NE(below.a1, at_limit.a1);
}

TEST(Biquad, DesignClearsHistoryAndFirstOutputIsB0TimesInput) {
  Biquad filter;
  filter.design(FilterType::LowPass, 2000.0f, 0.0f, 48000.0f);
  for (int i = 0; i < 10; ++i) filter.process(0.5f);
  filter.design(FilterType::LowPass, 2000.0f, 0.0f, 48000.0f);
  EXPECT_EQ(filter.x1, 0.0f);
  EXPECT_EQ(filter.y2, 0.0f);
  EXPECT_EQ(filter.process(-0.75f), filter.b0 * -0.75f);
  EXPECT_EQ(filter.x1, -0.75f);
  EXPECT_EQ(filter.y1, filter.b0 * -0.75f);
}

}  // namespace
}  // namespace zumbak::testing
