#pragma once
// The pattern the test hosts play, as a saved-state document that sets only
// the pattern. Pattern A: accent on 1, bass drum on the quarters, snare on 5
// and 13, closed hi-hat on every other step; pattern B: the bass drum alone.

#include <string_view>

namespace zumbak::testing {

inline constexpr std::string_view kHostPatternDocument =
    R"({"params":{},"fields":{"pattern":)"
    R"("[[1,4369,4112,0,0,0,0,0,0,0,0,21845],[0,1,0,0,0,0,0,0,0,0,0,0]]"}})";

}  // namespace zumbak::testing
