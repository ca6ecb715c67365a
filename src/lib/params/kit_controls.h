#pragma once
// The kit's host parameters, worked out from the kit table: for each
// instrument in row order, one parameter per knob it has (in knob order),
// then its alternate switch if it has an alternate sound.
//
//   knob:   id "<code>_<knob>" in lower case, name "<NAME> <knob>",
//           default the knob's (level 0.8, the others 0.5)
//   switch: id "<code>_alt", name the alternate sound's, default off
//
// The ids and names are written once, at compile time, into one array of
// characters that the views below point into.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "lib/params/kit.h"

namespace zumbak {

struct KitControl {
  std::string_view id;
  std::string_view name;
  std::size_t instrument;    // in kKit
  std::optional<Knob> knob;  // none: the alternate switch
};

namespace kit_controls {

inline constexpr std::string_view kAltWord = "alt";

// Calls visit(instrument, knob or none) for each control, in order.
template <class Visit>
constexpr void for_each(Visit visit) {
  for (std::size_t i = 0; i < kInstruments; ++i) {
    for (std::size_t k = 0; k < kKnobCount; ++k) {
      if (kKit[i].knobs.has(static_cast<Knob>(k)))
        visit(i, std::optional<Knob>{static_cast<Knob>(k)});
    }
    if (kKit[i].alternate) visit(i, std::optional<Knob>{});
  }
}

constexpr std::string_view word_of(const std::optional<Knob>& knob) {
  return knob ? knob_info(*knob).word : kAltWord;
}

constexpr std::size_t id_length(std::size_t i, const std::optional<Knob>& knob) {
  return kKit[i].sound.code.size() + 1 + word_of(knob).size();
}

// A switch's name is the alternate's own text, so it takes no characters.
constexpr std::size_t name_length(std::size_t i, const std::optional<Knob>& knob) {
  return knob ? kKit[i].sound.name.size() + 1 + knob_info(*knob).word.size() : 0;
}

constexpr std::size_t count() {
  std::size_t n = 0;
  for_each([&](std::size_t, const std::optional<Knob>&) { ++n; });
  return n;
}

constexpr std::size_t text_size() {
  std::size_t n = 0;
  for_each([&](std::size_t i, const std::optional<Knob>& k) {
    n += id_length(i, k) + name_length(i, k);
  });
  return n;
}

constexpr char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Every id, then its name, back to back, in control order.
inline constexpr std::array<char, text_size()> kText = [] {
  std::array<char, text_size()> text{};
  std::size_t at = 0;
  const auto put = [&](std::string_view s, bool to_lower) {
    for (char c : s) text[at++] = to_lower ? lower(c) : c;
  };
  for_each([&](std::size_t i, const std::optional<Knob>& k) {
    put(kKit[i].sound.code, true);
    put("_", false);
    put(word_of(k), false);
    if (k) {
      put(kKit[i].sound.name, false);
      put(" ", false);
      put(knob_info(*k).word, false);
    }
  });
  return text;
}();

}  // namespace kit_controls

inline constexpr std::size_t kKitControlCount = kit_controls::count();

inline constexpr std::array<KitControl, kKitControlCount> kKitControls = [] {
  std::array<KitControl, kKitControlCount> controls{};
  std::size_t n = 0;
  std::size_t at = 0;
  kit_controls::for_each([&](std::size_t i, const std::optional<Knob>& k) {
    const char* text = kit_controls::kText.data();
    const std::size_t id_length = kit_controls::id_length(i, k);
    const std::string_view id(text + at, id_length);
    at += id_length;
    std::string_view name = kKit[i].alternate ? kKit[i].alternate->name : std::string_view{};
    if (k) {
      name = std::string_view(text + at, kit_controls::name_length(i, k));
      at += name.size();
    }
    controls[n++] = {id, name, i, k};
  });
  return controls;
}();

}  // namespace zumbak
