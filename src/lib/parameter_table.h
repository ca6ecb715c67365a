#pragma once
// The one table of the 32 host parameters. Everything else about a parameter
// (host number, range, stepping, state kind, order in the saved-state
// document) is derived from this table. Parameter ids are text; indices are
// positions in this table and only ever come from `param_index`.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "lib/parameter_tempo.h"

namespace zumbak {

enum class ParamKind : uint8_t { Float, Integer, Switch, Enumeration };

struct ParamInfo {
  std::string_view id;    // lower-case, stable: hosts and saved states use it
  std::string_view name;  // display name shown by hosts
  ParamKind kind;
  double default_plain;  // floats: the 32-bit float nearest the decimal default
  int step_count;        // 0 for floats, 11 select, 2 variation, 1 switch
};

inline constexpr std::size_t kParamCount = 32;

// The float defaults are written as float literals so that the stored default
// is exactly the 32-bit float nearest to the decimal (tempo: log10 4).
inline constexpr std::array<ParamInfo, kParamCount> kParams = {{
    {"ac_level", "ACCENT level", ParamKind::Float, 0.5f, 0},
    {"bd_level", "BASS DRUM level", ParamKind::Float, 0.8f, 0},
    {"bd_tone", "BASS DRUM tone", ParamKind::Float, 0.5f, 0},
    {"bd_decay", "BASS DRUM decay", ParamKind::Float, 0.5f, 0},
    {"sd_level", "SNARE DRUM level", ParamKind::Float, 0.8f, 0},
    {"sd_tone", "SNARE DRUM tone", ParamKind::Float, 0.5f, 0},
    {"sd_snappy", "SNARE DRUM snappy", ParamKind::Float, 0.5f, 0},
    {"lt_level", "LOW TOM level", ParamKind::Float, 0.8f, 0},
    {"lt_tuning", "LOW TOM tuning", ParamKind::Float, 0.5f, 0},
    {"lt_alt", "LOW CONGA", ParamKind::Switch, 0.0, 1},
    {"mt_level", "MID TOM level", ParamKind::Float, 0.8f, 0},
    {"mt_tuning", "MID TOM tuning", ParamKind::Float, 0.5f, 0},
    {"mt_alt", "MID CONGA", ParamKind::Switch, 0.0, 1},
    {"ht_level", "HI TOM level", ParamKind::Float, 0.8f, 0},
    {"ht_tuning", "HI TOM tuning", ParamKind::Float, 0.5f, 0},
    {"ht_alt", "HI CONGA", ParamKind::Switch, 0.0, 1},
    {"rs_level", "RIM SHOT level", ParamKind::Float, 0.8f, 0},
    {"rs_alt", "CLAVES", ParamKind::Switch, 0.0, 1},
    {"cp_level", "HAND CLAP level", ParamKind::Float, 0.8f, 0},
    {"cp_alt", "MARACAS", ParamKind::Switch, 0.0, 1},
    {"cb_level", "COW BELL level", ParamKind::Float, 0.8f, 0},
    {"cy_level", "CYMBAL level", ParamKind::Float, 0.8f, 0},
    {"cy_tone", "CYMBAL tone", ParamKind::Float, 0.5f, 0},
    {"cy_decay", "CYMBAL decay", ParamKind::Float, 0.5f, 0},
    {"oh_level", "OPEN HIHAT level", ParamKind::Float, 0.8f, 0},
    {"oh_decay", "OPEN HIHAT decay", ParamKind::Float, 0.5f, 0},
    {"ch_level", "CLSD HIHAT level", ParamKind::Float, 0.8f, 0},
    {"master", "MASTER volume", ParamKind::Float, 0.8f, 0},
    {"tempo", "TEMPO", ParamKind::Float, kTempoDefault, 0},
    {"variation", "BASIC / VARIATION", ParamKind::Enumeration, 0.0, 2},
    {"run", "START / STOP", ParamKind::Switch, 0.0, 1},
    {"select", "INSTRUMENT SELECT", ParamKind::Integer, 1.0, 11},
}};

// The twelve pattern rows, in row order; also the texts `select` shows.
inline constexpr std::array<std::string_view, 12> kRowCodes = {"AC", "BD", "SD", "LT", "MT", "HT",
                                                               "RS", "CP", "CB", "CY", "OH", "CH"};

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
