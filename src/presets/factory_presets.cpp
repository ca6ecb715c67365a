/*
 * Finds presets by walking factory_presets() in order, by exact key or, for typed text, by name as
 * well; the pointers returned point into that span.
 */
#include "presets/factory_presets.h"

#include <algorithm>

namespace zumbak {

namespace {

// Folds A to Z only, whatever the locale; other bytes must match exactly.
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

const FactoryPreset* find_factory_preset(std::string_view key) {
  for (const FactoryPreset& p : factory_presets()) {
    if (p.key == key) return &p;
  }
  return nullptr;
}

const FactoryPreset* find_factory_preset_named(std::string_view text) {
  // An exact key wins over another preset's name.
  if (const FactoryPreset* p = find_factory_preset(text)) return p;
  for (const FactoryPreset& p : factory_presets()) {
    if (same_ignoring_case(p.name, text)) return &p;
  }
  return nullptr;
}

}  // namespace zumbak
