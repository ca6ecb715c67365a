#pragma once
// The VST3 preset file (.vstpreset) as hosts read it, all numbers
// little-endian:
//
//   0   'VST3'                       4 bytes
//   4   format version, 1            int32
//   8   class id, 32 ASCII hex chars the 16 bytes in order, capital letters
//   40  offset of the chunk list     int64
//   48  chunk data, one after the other
//       chunk list: 'List', entry count (int32), then per entry the chunk
//       id (4 bytes), its offset (int64) and its size (int64)
//
// Zumbak's presets hold two chunks: 'Comp', the component's state (the bare
// saved-state document, as getState writes it), and 'Cont', the edit
// controller's state, which is empty because the controller keeps none.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zumbak::vstpreset {

inline constexpr std::size_t kHeaderSize = 48;

// The class id as the file writes it: each of the 16 bytes as two capital
// hex digits.
std::string class_id_text(std::string_view class_id_bytes);

// The whole file for one component state.
std::vector<std::uint8_t> preset_file(std::string_view class_id_bytes,
                                      std::string_view component_state);

// A file name for a preset's display name: the name with every character
// that a file name cannot hold replaced by '_', then ".vstpreset".
std::string file_name(std::string_view preset_name);

}  // namespace zumbak::vstpreset
