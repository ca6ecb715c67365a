// Arbitrary bytes as a saved-state document, loaded into a set whose values
// all differ from the defaults. A document that fails must change nothing;
// one that loads must save, load into a fresh set and save again to the
// same bytes. The bytes are also tried as the inside of "params" and of
// "fields" in an otherwise sound document, and as the choices of a document
// builder, so that well-formed documents with odd entries come up early
// rather than after hours of byte mutations.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "lib/params/parameter_set.h"
#include "lib/state/state_document.h"
#include "support/set_fingerprint.h"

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
  set.pattern().restore_text(
      "[[1,2,3,4,5,6,7,8,9,10,11,12],[13,14,15,16,17,18,19,20,21,22,23,24]]");
  set.editor_width().store(777);
}

// Builds a document from the bytes as a series of choices: layout, entries
// (ids, kinds and values, fitting or not) and fields, with now and then one
// byte of damage. Most of what comes out reads, so the apply path and the
// round trip get exercised from the first runs on.
class DocumentBuilder {
 public:
  explicit DocumentBuilder(std::string_view bytes) : bytes_(bytes) {}

  std::string build() {
    const unsigned layout = next();
    std::string version = pick(kVersions);
    std::string params = "{" + entries(&DocumentBuilder::param_entry) + "}";
    std::string fields = "{" + entries(&DocumentBuilder::field_entry) + "}";
    std::string out;
    if (layout % 4 == 0) {
      out = "[" + version + "," + params + "," + fields + "]";
    } else {
      std::string members[] = {R"("params":)" + params, R"("fields":)" + fields,
                               R"("version":)" + version, R"("extra":[1,{"a":null}])"};
      const std::size_t count = layout % 4 == 1 ? 2 : (layout % 4 == 2 ? 3 : 4);
      if (layout & 8) std::swap(members[0], members[1]);
      if (layout & 16) std::swap(members[1], members[count - 1]);
      out = "{";
      for (std::size_t i = 0; i < count; ++i) out += (i ? "," : "") + members[i];
      out += "}";
    }
    if (layout & 32 && !out.empty()) {
      const std::size_t at = (next() << 8 | next()) % out.size();
      out[at] = static_cast<char>(next());
    }
    return out;
  }

 private:
  static constexpr std::string_view kVersions[] = {R"("0.1.0")", R"("")", R"("9.9")"};
  static constexpr std::string_view kTags[] = {"f32", "i32", "bool", "string", "f64"};
  static constexpr std::string_view kValues[] = {
      "0",    "1",     "-0",     "0.25",       "-0.0",       "7",           "-3",
      "1e39", "1e-46", "0.1234", "2147483647", "2147483648", "-2147483649", "7.0",
      "null", "true",  "false",  R"("B")",     "[]"};
  static constexpr std::string_view kFieldKeys[] = {"editor-width", "pattern", "other"};
  static constexpr std::string_view kFieldValues[] = {
      R"("1200")",       R"(" 4294967295 ")",
      R"("4294967296")", R"("-5")",
      R"("abc")",        R"("[[1,2,3,4,5,6,7,8,9,10,11,12],[65535,0,0,0,0,0,0,0,0,0,0,0]]")",
      R"("[[1]]")",      "960"};

  unsigned next() {
    if (pos_ >= bytes_.size()) return 0;
    return static_cast<unsigned char>(bytes_[pos_++]);
  }

  template <std::size_t N>
  std::string pick(const std::string_view (&list)[N]) {
    return std::string(list[next() % N]);
  }

  std::string entries(std::string (DocumentBuilder::*entry)()) {
    const unsigned count = next() % 6;
    std::string out;
    for (unsigned i = 0; i < count; ++i) out += (i ? "," : "") + (this->*entry)();
    return out;
  }

  std::string param_entry() {
    const unsigned which = next() % (zumbak::kParamCount + 1);
    const std::string id =
        which < zumbak::kParamCount ? std::string(zumbak::kParams[which].id) : "xx_level";
    return "\"" + id + R"(":{")" + pick(kTags) + "\":" + pick(kValues) + "}";
  }

  std::string field_entry() { return "\"" + pick(kFieldKeys) + "\":" + pick(kFieldValues); }

  std::string_view bytes_;
  std::size_t pos_ = 0;
};

void check(std::string_view document) {
  ParameterSet set;
  touch(set);
  const auto before = zumbak::testing::fingerprint(set);
  if (!zumbak::load_state(set, document)) {
    if (!(zumbak::testing::fingerprint(set) == before)) fail("a failed load changed the set");
    return;
  }
  const std::string saved = zumbak::write_state(set);
  ParameterSet again;
  if (!zumbak::load_state(again, saved)) fail("a saved document does not load");
  if (!(zumbak::testing::fingerprint(again) == zumbak::testing::fingerprint(set))) {
    fail("a saved document loads to other values");
  }
  if (zumbak::write_state(again) != saved) fail("save, load, save gives other bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check(bytes);
  check(R"({"version":"0.1.0","params":{)" + std::string(bytes) + R"(},"fields":{}})");
  check(R"({"params":{},"fields":{)" + std::string(bytes) + "}}");
  check(DocumentBuilder(bytes).build());
  return 0;
}
