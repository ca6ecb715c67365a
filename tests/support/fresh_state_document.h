#pragma once
// The saved-state document of a new instance, byte for byte: every parameter
// at its default in id order, the editor width 960 and two empty patterns.

#include <string_view>

namespace zumbak::testing {

inline constexpr std::string_view kFreshStateDocument =
    R"({"version":"0.1.0","params":{)"
    R"("ac_level":{"f32":0.5},"bd_decay":{"f32":0.5},"bd_level":{"f32":0.8},)"
    R"("bd_tone":{"f32":0.5},"cb_level":{"f32":0.8},"ch_level":{"f32":0.8},)"
    R"("cp_alt":{"bool":false},"cp_level":{"f32":0.8},"cy_decay":{"f32":0.5},)"
    R"("cy_level":{"f32":0.8},"cy_tone":{"f32":0.5},"ht_alt":{"bool":false},)"
    R"("ht_level":{"f32":0.8},"ht_tuning":{"f32":0.5},"lt_alt":{"bool":false},)"
    R"("lt_level":{"f32":0.8},"lt_tuning":{"f32":0.5},"master":{"f32":0.8},)"
    R"("mt_alt":{"bool":false},"mt_level":{"f32":0.8},"mt_tuning":{"f32":0.5},)"
    R"("oh_decay":{"f32":0.5},"oh_level":{"f32":0.8},"rs_alt":{"bool":false},)"
    R"("rs_level":{"f32":0.8},"run":{"bool":false},"sd_level":{"f32":0.8},)"
    R"("sd_snappy":{"f32":0.5},"sd_tone":{"f32":0.5},"select":{"i32":1},)"
    R"("tempo":{"f32":0.60206},"variation":{"i32":0}},)"
    R"("fields":{"editor-width":"960",)"
    R"("pattern":"[[0,0,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0,0,0]]"}})";

}  // namespace zumbak::testing
