// Arbitrary bytes as the persisted pattern text. A text that fails must leave
// every mask as it was; one that reads must save to a text that reads back
// to the same masks and saves to the same bytes.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lib/params/pattern_memory.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "pattern reader property broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zumbak::PatternMemory memory;
  for (unsigned i = 0; i < zumbak::PatternMemory::kMasks; ++i)
    memory.toggle(i / 12, i % 12, i % 16);
  const auto before = memory.snapshot();
  if (!memory.restore_text(text)) {
    if (memory.snapshot() != before) fail("a failed restore changed the masks");
    return 0;
  }
  const std::string saved = memory.save_text();
  zumbak::PatternMemory again;
  if (!again.restore_text(saved)) fail("a saved text does not read");
  if (again.snapshot() != memory.snapshot()) fail("a saved text reads to other masks");
  if (again.save_text() != saved) fail("save, restore, save gives other bytes");
  return 0;
}
