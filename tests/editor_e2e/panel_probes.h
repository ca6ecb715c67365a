#pragma once
// Where the panel's controls are at its default 960 x 540, what its step
// lamps look like, how the pattern shows in a saved state, and xdotool to
// click and drag in the host's window: what the editor tests of both formats
// look at and do.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace zumbak::testing {

struct Point {
  int x;
  int y;
};
inline constexpr Point kStep1Button{342, 485};
inline constexpr Point kStep1Lamp{342, 460};
inline constexpr Point kStep16Lamp{925, 459};
inline constexpr Point kBassDrumLevel{117, 73};
inline constexpr Point kResizeGrip{955, 535};

// Pattern A's BD row is the second number of the "pattern" field.
inline std::string with_bd_row(std::string state, const std::string& row) {
  const std::string key = "\"pattern\":\"[[0,";
  const std::size_t at = state.find(key);
  if (at == std::string::npos) return {};
  const std::size_t start = at + key.size();
  state.replace(start, state.find(',', start) - start, row);
  return state;
}

inline std::string bd_row(const std::string& state) {
  const std::string key = "\"pattern\":\"[[";
  const std::size_t at = state.find(key);
  if (at == std::string::npos) return {};
  const std::size_t start = state.find(',', at) + 1;
  return state.substr(start, state.find(',', start) - start);
}

inline void xdotool(unsigned long window, const std::string& actions) {
  const std::string w = std::to_string(window);
  std::string command = "xdotool " + actions;
  for (std::size_t at = command.find("WIN"); at != std::string::npos; at = command.find("WIN")) {
    command.replace(at, 3, w);
  }
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A step lamp's centre: bright red when lit, dark red when not.
enum class Lamp { Lit, Dark, Other };
inline Lamp lamp_of(uint32_t colour) {
  const uint32_t red = colour >> 16;
  const uint32_t green = (colour >> 8) & 0xff;
  if (green > 90) return Lamp::Other;
  if (red > 200) return Lamp::Lit;
  if (red > 60 && red < 130) return Lamp::Dark;
  return Lamp::Other;
}

inline std::string at(Point p) {
  return std::to_string(p.x) + " " + std::to_string(p.y);
}

// A point of the default panel where it shows at another size.
inline Point scaled_point(Point p, uint32_t width, uint32_t height) {
  return Point{static_cast<int>(p.x * width / 960), static_cast<int>(p.y * height / 540)};
}

// A point of the default panel where it shows in a window of any shape: the
// whole panel as large as fits, centred.
inline Point letterboxed_point(Point p, uint32_t width, uint32_t height) {
  const double scale = std::min(width / 1280.0, height / 720.0);
  const double left = (width - 1280 * scale) / 2;
  const double top = (height - 720 * scale) / 2;
  return Point{static_cast<int>(left + p.x / 0.75 * scale),
               static_cast<int>(top + p.y / 0.75 * scale)};
}

}  // namespace zumbak::testing
