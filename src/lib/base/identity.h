#pragma once
// The constants by which hosts find, name and connect the plug-in. Host
// projects refer to the plug-in by the CLAP identifier and the VST3 class
// identifier, so both are fixed for good.

#include <array>
#include <string_view>

namespace zumbak::identity {

inline constexpr std::string_view kName = "Zumbak";
inline constexpr std::string_view kVendor = "Zumbak";
inline constexpr std::string_view kUrl = "";
inline constexpr std::string_view kEmail = "";
inline constexpr std::string_view kVersion = "0.1.0";
inline constexpr std::string_view kDescription = "Tessera Pulse Station emulation";

inline constexpr std::string_view kClapId = "com.zumbak.rhythm";

inline constexpr std::string_view kLayoutName = "Stereo";
inline constexpr std::string_view kOutputPortName = "Output";
inline constexpr std::string_view kNoteInputName = "Note Input";
inline constexpr int kOutputChannels = 2;

// VST3 class: the 16 bytes of this text, in text order.
inline constexpr std::string_view kVst3ClassId = "ZumbakDrumUnit01";
inline constexpr std::string_view kVst3Category = "Audio Module Class";
inline constexpr std::string_view kVst3Subcategories = "Instrument|Drum";
inline constexpr std::string_view kVst3SdkVersion = "VST 3.6.14";

}  // namespace zumbak::identity
