#pragma once
// The VST3 ABI's foundation as it stands on Linux: the basic types, the
// result codes, interface identifiers and the three interfaces everything
// else builds on (FUnknown, IPluginBase, IBStream).
//
// Every interface in this folder is a C++ class of pure virtual member
// functions with no data and no virtual destructor, so that its vtable is
// the COM-style table of function pointers the standard prescribes, in
// declaration order; on Linux the calling convention is the platform's
// default one. Structs have the platform's natural alignment.

#include <cstddef>
#include <cstdint>

namespace zumbak::vst3 {

using tresult = int32_t;
using TBool = uint8_t;
using char8 = char;
using char16 = char16_t;
using TChar = char16;  // every text the host sees is UTF-16
using String128 = TChar[128];
using FIDString = const char*;  // interface and class ids passed as bytes
using TUID = char[16];

// Result codes, in their non-Windows values.
inline constexpr tresult kNoInterface = -1;
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = kResultOk;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = 2;
inline constexpr tresult kNotImplemented = 3;
inline constexpr tresult kInternalError = 4;
inline constexpr tresult kNotInitialized = 5;
inline constexpr tresult kOutOfMemory = 6;

// An interface or class identifier. The standard writes each one as four
// 32-bit words; on Linux their bytes are laid out most significant first,
// word after word.
struct Uid {
  unsigned char bytes[16];

  static constexpr Uid of(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Uid u{};
    const uint32_t words[4] = {a, b, c, d};
    for (int w = 0; w < 4; ++w) {
      for (int k = 0; k < 4; ++k) {
        u.bytes[w * 4 + k] = static_cast<unsigned char>(words[w] >> (24 - 8 * k));
      }
    }
    return u;
  }

  // True when the 16 bytes at `id` are this identifier; null is none.
  bool matches(const void* id) const {
    if (id == nullptr) return false;
    const auto* p = static_cast<const unsigned char*>(id);
    for (int k = 0; k < 16; ++k) {
      if (p[k] != bytes[k]) return false;
    }
    return true;
  }

  const char* data() const { return reinterpret_cast<const char*>(bytes); }
};

class FUnknown {
 public:
  static constexpr Uid iid = Uid::of(0x00000000, 0x00000000, 0xC0000000, 0x00000046);

  virtual tresult queryInterface(const TUID interface_id, void** obj) = 0;
  virtual uint32_t addRef() = 0;
  virtual uint32_t release() = 0;
};

class IPluginBase : public FUnknown {
 public:
  static constexpr Uid iid = Uid::of(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);

  virtual tresult initialize(FUnknown* context) = 0;
  virtual tresult terminate() = 0;
};

// A byte stream the host hands over for saving or loading state.
class IBStream : public FUnknown {
 public:
  static constexpr Uid iid = Uid::of(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);

  enum SeekMode : int32_t { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };

  virtual tresult read(void* buffer, int32_t num_bytes, int32_t* num_bytes_read) = 0;
  virtual tresult write(void* buffer, int32_t num_bytes, int32_t* num_bytes_written) = 0;
  virtual tresult seek(int64_t pos, int32_t mode, int64_t* result) = 0;
  virtual tresult tell(int64_t* pos) = 0;
};

static_assert(sizeof(Uid) == 16);
static_assert(sizeof(TChar) == 2);
static_assert(sizeof(FUnknown) == sizeof(void*), "an interface is one vtable pointer");

}  // namespace zumbak::vst3
