#pragma once
// The one table of the 32 host parameters, its kit rows worked out from the
// kit table. Everything else about a parameter (host number, range,
// stepping, state kind, order in the saved-state document) is derived from
// this table. Parameter ids are text; indices are positions in this table
// and only ever come from `param_index`.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "lib/params/kit.h"
#include "lib/params/kit_controls.h"
#include "lib/params/parameter_tempo.h"

namespace zumbak {

enum class ParamKind : uint8_t { Float, Integer, Switch, Enumeration };

struct ParamInfo {
  std::string_view id;    // lower-case, stable: hosts and saved states use it
  std::string_view name;  // display name shown by hosts
  ParamKind kind;
  double default_plain;  // floats: the 32-bit float nearest the decimal default
  int step_count;        // 0 for floats, 11 select, 2 variation, 1 switch
};

namespace param_rows {

inline constexpr ParamInfo kAccent = {"ac_level", "ACCENT level", ParamKind::Float, 0.5f, 0};

// After the kit's rows. The float defaults are written as float literals so
// that the stored default is exactly the 32-bit float nearest to the decimal
// (tempo: log10 4).
inline constexpr std::array<ParamInfo, 5> kTail = {{
    {"master", "MASTER volume", ParamKind::Float, 0.8f, 0},
    {"tempo", "TEMPO", ParamKind::Float, kTempoDefault, 0},
    {"variation", "BASIC / VARIATION", ParamKind::Enumeration, 0.0, 2},
    {"run", "START / STOP", ParamKind::Switch, 0.0, 1},
    {"select", "INSTRUMENT SELECT", ParamKind::Integer, 1.0, static_cast<int>(kPatternRows - 1)},
}};

constexpr ParamInfo of(const KitControl& c) {
  if (!c.knob) return {c.id, c.name, ParamKind::Switch, 0.0, 1};
  return {c.id, c.name, ParamKind::Float, knob_info(*c.knob).default_value, 0};
}

}  // namespace param_rows

inline constexpr std::size_t kParamCount = 1 + kKitControlCount + param_rows::kTail.size();

// The accent level, one row per kit control (kit_controls.h), then the
// master, the sequencer's controls and the instrument select.
inline constexpr std::array<ParamInfo, kParamCount> kParams = [] {
  std::array<ParamInfo, kParamCount> params{};
  std::size_t n = 0;
  params[n++] = param_rows::kAccent;
  for (const KitControl& c : kKitControls) params[n++] = param_rows::of(c);
  for (const ParamInfo& p : param_rows::kTail) params[n++] = p;
  return params;
}();

// The variants of `variation`, by index.
inline constexpr std::array<std::string_view, 3> kVariationNames = {"A", "AB", "B"};

// Index of a parameter id in the table, if it is one.
constexpr std::optional<std::size_t> find_param(std::string_view id) {
  for (std::size_t i = 0; i < kParams.size(); ++i) {
    if (kParams[i].id == id) return i;
  }
  return std::nullopt;
}

// Index of a parameter id in the table; an unknown id does not compile.
consteval std::size_t param_index(std::string_view id) {
  const std::optional<std::size_t> i = find_param(id);
  if (!i) throw "unknown parameter id";
  return *i;
}

// Host number: h = h * 31 + byte (mod 2^32) over the id, then bit 31 cleared.
constexpr uint32_t host_number(std::string_view id) {
  uint32_t h = 0;
  for (char c : id) h = h * 31u + static_cast<uint8_t>(c);
  return h & 0x7fffffffu;
}

// The host numbers in ascending order, each with its parameter's index:
// worked out once, at compile time, so that finding the parameter of a host
// number is a binary search, not a hash of every id.
struct HostNumberEntry {
  uint32_t number;
  std::size_t index;
};

inline constexpr std::array<HostNumberEntry, kParamCount> kByHostNumber = [] {
  std::array<HostNumberEntry, kParamCount> entries{};
  for (std::size_t i = 0; i < kParamCount; ++i) entries[i] = {host_number(kParams[i].id), i};
  std::sort(entries.begin(), entries.end(),
            [](const HostNumberEntry& a, const HostNumberEntry& b) { return a.number < b.number; });
  return entries;
}();

static_assert(std::adjacent_find(kByHostNumber.begin(), kByHostNumber.end(),
                                 [](const HostNumberEntry& a, const HostNumberEntry& b) {
                                   return a.number == b.number;
                                 }) == kByHostNumber.end(),
              "two parameter ids share a host number");

// Index of the parameter a host number stands for, if any.
constexpr std::optional<std::size_t> find_host_number(uint32_t number) {
  const auto at =
      std::lower_bound(kByHostNumber.begin(), kByHostNumber.end(), number,
                       [](const HostNumberEntry& e, uint32_t n) { return e.number < n; });
  if (at == kByHostNumber.end() || at->number != number) return std::nullopt;
  return at->index;
}

// Upper end of the plain range (the lower end is 0 for every parameter).
constexpr double max_plain(const ParamInfo& p) {
  return p.kind == ParamKind::Float ? 1.0 : static_cast<double>(p.step_count);
}

constexpr bool is_stepped(const ParamInfo& p) {
  return p.kind != ParamKind::Float;
}

// Table indices ordered by the byte order of the ids: the order of the
// members of "params" in the saved-state document.
inline constexpr std::array<std::size_t, kParamCount> kIdOrder = [] {
  std::array<std::size_t, kParamCount> order{};
  for (std::size_t i = 0; i < kParamCount; ++i) order[i] = i;
  for (std::size_t i = 1; i < kParamCount; ++i) {
    for (std::size_t j = i; j > 0 && kParams[order[j]].id < kParams[order[j - 1]].id; --j) {
      const std::size_t t = order[j];
      order[j] = order[j - 1];
      order[j - 1] = t;
    }
  }
  return order;
}();

}  // namespace zumbak
