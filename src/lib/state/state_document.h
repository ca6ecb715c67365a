#pragma once
// The saved-state document: every parameter's unmodulated plain value and the
// persisted fields ("editor-width", "pattern") as one compact JSON text that
// hosts keep in their projects. Documents already stored in projects must
// keep loading, so the layout is fixed:
//
// {"version":"0.1.0","params":{"ac_level":{"f32":0.5},...},
//  "fields":{"editor-width":"960","pattern":"[[0,...],[0,...]]"}}
//
// After a factory preset was loaded, "fields" also has "preset" with its
// name (after "pattern"); every other document is written without it.
//
// Main thread only (save and load run where the host calls them).

#include <string>
#include <string_view>

namespace zumbak {

class ParameterSet;

// The document for the current values, byte for byte.
std::string write_state(const ParameterSet& params);

// Reads the document completely first and applies it only when it reads:
// parameters in id order (unknown ids and mismatched kinds skipped, absent
// ones kept), then the persisted fields. Answers false, with nothing
// applied, when the document does not read. Never throws.
bool load_state(ParameterSet& params, std::string_view document);

}  // namespace zumbak
