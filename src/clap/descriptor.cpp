#include "clap/descriptor.h"

#include "lib/base/identity.h"

namespace zumbak {

namespace {

// The identity constants are string_views over literals, so their data() is
// zero-terminated and lives for the whole run.
static_assert(identity::kClapId.size() == 17);

constexpr const char* kFeatures[] = {clap::kFeatureInstrument, clap::kFeatureDrumMachine,
                                     clap::kFeatureStereo, nullptr};

constexpr clap::PluginDescriptor kDescriptor = {
    clap::kVersion,
    identity::kClapId.data(),
    identity::kName.data(),
    identity::kVendor.data(),
    identity::kUrl.data(),
    nullptr,  // no manual
    nullptr,  // no support page
    identity::kVersion.data(),
    identity::kDescription.data(),
    kFeatures,
};

}  // namespace

const clap::PluginDescriptor& clap_descriptor() {
  return kDescriptor;
}

}  // namespace zumbak
