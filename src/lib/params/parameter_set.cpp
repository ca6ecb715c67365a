/*
 * Keeps each parameter's plain value and its modulation offset in separate atomic cells, combined
 * only when the engine reads. Setters sanitise their input, store it, then raise the change count;
 * text and id lookups touch no cell.
 */
#include "lib/params/parameter_set.h"

#include <cmath>

#include "lib/params/parameter_text.h"
#include "lib/params/parameter_values.h"

namespace zumbak {

ParameterSet::ParameterSet() {
  for (std::size_t i = 0; i < kParamCount; ++i) {
    plain_[i].store(kParams[i].default_plain, std::memory_order_relaxed);
    mod_[i].store(0.0, std::memory_order_relaxed);
  }
}

double ParameterSet::normalised(std::size_t i) const {
  return normalised_from_plain(kParams[i], plain(i));
}

double ParameterSet::engine_value(std::size_t i) const {
  const double v = plain(i);
  const double offset = modulation(i);
  // Without modulation the stored value passes through untouched.
  if (offset == 0.0) return v;
  return modulated_plain(kParams[i], v, offset);
}

void ParameterSet::set_normalised(std::size_t i, double n) {
  plain_[i].store(plain_from_normalised(kParams[i], n), std::memory_order_relaxed);
  // Counting after the store, with release, means a reader that acquires this count also sees the
  // new value.
  changes_.fetch_add(1, std::memory_order_release);
}

void ParameterSet::set_plain(std::size_t i, double v) {
  plain_[i].store(clamp_range(kParams[i], v), std::memory_order_relaxed);
  changes_.fetch_add(1, std::memory_order_release);
}

void ParameterSet::set_modulation(std::size_t i, double offset) {
  // An infinite or not-a-number offset becomes 0, which `engine_value` treats as no modulation.
  mod_[i].store(std::isfinite(offset) ? offset : 0.0, std::memory_order_relaxed);
  changes_.fetch_add(1, std::memory_order_release);
}

std::string ParameterSet::value_text(std::size_t i, double n) const {
  return param_value_text(kParams[i], n);
}

std::optional<double> ParameterSet::text_to_normalised(std::size_t i, std::string_view text) const {
  return param_text_to_normalised(kParams[i], text);
}

std::optional<std::size_t> ParameterSet::find_id(std::string_view id) const {
  return find_param(id);
}

std::optional<std::size_t> ParameterSet::find_host_number(uint32_t number) const {
  // The qualifier is needed: unqualified, the name would find this member and recurse forever.
  return zumbak::find_host_number(number);
}

}  // namespace zumbak
