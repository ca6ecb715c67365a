/*
 * Checks at compile time that both plug-in identifiers keep their exact lengths.
 */
#include "lib/base/identity.h"

namespace zumbak::identity {
static_assert(kClapId.size() == 17, "the CLAP identifier has 17 characters");
static_assert(kVst3ClassId.size() == 16, "the VST3 class identifier is 16 bytes");
}  // namespace zumbak::identity
