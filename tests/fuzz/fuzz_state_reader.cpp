// Arbitrary bytes as a saved-state document, loaded into a set whose values
// all differ from the defaults. A document that fails must change nothing;
// one that loads must save, load into a fresh set and save again to the
// same bytes.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lib/parameter_set.h"
#include "lib/set_fingerprint.h"
#include "lib/state_document.h"

namespace {

using zumbak::ParameterSet;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "state reader property broken: %s\n", what);
  std::abort();
}

void touch(ParameterSet& set) {
  for (std::size_t i = 0; i < zumbak::kParamCount; ++i) {
    set.set_normalised(i, 0.37 + 0.011 * static_cast<double>(i));
  }
  set.pattern().restore_text("[[1,2,3,4,5,6,7,8,9,10,11,12],[13,14,15,16,17,18,19,20,21,22,23,24]]");
  set.editor_width().store(777);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view document(reinterpret_cast<const char*>(data), size);
  ParameterSet set;
  touch(set);
  const auto before = zumbak::testing::fingerprint(set);
  if (!zumbak::load_state(set, document)) {
    if (!(zumbak::testing::fingerprint(set) == before)) fail("a failed load changed the set");
    return 0;
  }
  const std::string saved = zumbak::write_state(set);
  ParameterSet again;
  if (!zumbak::load_state(again, saved)) fail("a saved document does not load");
  if (!(zumbak::testing::fingerprint(again) == zumbak::testing::fingerprint(set))) {
    fail("a saved document loads to other values");
  }
  if (zumbak::write_state(again) != saved) fail("save, load, save gives other bytes");
  return 0;
}
