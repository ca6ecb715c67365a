/*
 * Builds a preset file in memory by appending the header, the component state and the chunk list
 * to one string, and turns display names into file names. The offsets are worked out before
 * anything is appended, so the order of the appends in preset_file must match them. Nothing here
 * touches the disk.
 */
#include "vstpreset/vstpreset_file.h"

namespace zumbak::vstpreset {

namespace {

void put_id(std::string& out, std::string_view id) {
  out += id;
}

// Takes the lowest byte first whatever the machine's own byte order: 2 in four bytes gives 02 00
// 00 00.
void put_le(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out += static_cast<char>(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::string class_id_text(std::string_view class_id_bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : class_id_bytes) {
    // Without the cast, a byte above 0x7f could give a negative index.
    const auto byte = static_cast<unsigned char>(c);
    text += kHex[byte >> 4];
    text += kHex[byte & 0xf];
  }
  return text;
}

std::vector<std::uint8_t> preset_file(std::string_view class_id_bytes,
                                      std::string_view component_state) {
  const std::uint64_t comp_offset = kHeaderSize;
  // A state of 100 bytes puts this offset at 148.
  const std::uint64_t cont_offset = comp_offset + component_state.size();
  const std::uint64_t list_offset = cont_offset;  // the controller's chunk is empty

  std::string out;
  put_id(out, "VST3");
  put_le(out, 1, 4);
  put_id(out, class_id_text(class_id_bytes));
  put_le(out, list_offset, 8);
  put_id(out, component_state);

  put_id(out, "List");
  put_le(out, 2, 4);
  put_id(out, "Comp");
  put_le(out, comp_offset, 8);
  put_le(out, component_state.size(), 8);
  put_id(out, "Cont");
  put_le(out, cont_offset, 8);
  put_le(out, 0, 8);
  return {out.begin(), out.end()};
}

std::string file_name(std::string_view preset_name) {
  std::string name(preset_name);
  for (char& c : name) {
    if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
        c == '>' || c == '|' || static_cast<unsigned char>(c) < 0x20) {
      c = '_';
    }
  }
  return name + ".vstpreset";
}

}  // namespace zumbak::vstpreset
