#pragma once
// Display texts and host text entry of the parameters.
//
// Shown from the snapped value: floats with exactly three decimals ("0.800"),
// `tempo` as whole beats per minute ("120 BPM"), `select` as its row code
// ("BD"), `variation` as its variant name ("AB"), switches as "On"/"Off".
// Entered texts are trimmed first. Floats take a whole decimal number; tempo
// takes beats per minute with optional trailing "BPM"; `select` and
// `variation` take their texts exactly; switches take "on"/"true" in any
// case as on and every other text as off.

#include <optional>
#include <string>
#include <string_view>

#include "lib/params/parameter_table.h"

namespace zumbak {

std::string param_value_text(const ParamInfo& p, double normalised);

// The normalised value a text means (unsnapped: setting it snaps), or
// nullopt when the text is rejected.
std::optional<double> param_text_to_normalised(const ParamInfo& p, std::string_view text);

// A whole decimal number read as a 32-bit float: optional sign, digits with
// an optional fraction and exponent. Overflow reads as infinity (so "1e39"
// and "1e309" alike, which a parameter then holds at its top), underflow as
// zero; "inf", "nan" and anything else are rejected.
std::optional<float> read_decimal_float(std::string_view text);

std::string_view trim_white_space(std::string_view text);

// Whether `text` is `lower` (written in lower case) when its ASCII capitals
// are read as small letters.
bool equals_ignoring_case(std::string_view text, std::string_view lower);

}  // namespace zumbak
