/*
 * Fills the host's info records from the identity constants, through templates so that the forms
 * can't drift apart. PClassInfo takes fill_common alone, as it lacks the extended fields;
 * PClassInfo2 and PClassInfoW share fill_extended because their field names match and differ just
 * in character width. The class id is built at compile time, and the same bytes go into the
 * records and out through class_id().
 */
#include "vst3/class_info.h"

#include <cstring>

#include "lib/base/identity.h"
#include "vst3/text16.h"

namespace zumbak::vst3 {

namespace {

// Character k of the text becomes byte k directly, without the splitting into words that Uid::of
// does.
constexpr Uid make_class_id() {
  Uid u{};
  for (std::size_t k = 0; k < 16; ++k) {
    u.bytes[k] = static_cast<unsigned char>(identity::kVst3ClassId[k]);
  }
  return u;
}

constexpr Uid kClassId = make_class_id();

// The fields every form of the class info shares.
template <typename Info>
void fill_common(Info& info) {
  std::memcpy(info.cid, kClassId.bytes, sizeof info.cid);
  info.cardinality = kManyInstances;
  copy_text(info.category, identity::kVst3Category);
  copy_text(info.name, identity::kName);
}

template <typename Info>
void fill_extended(Info& info) {
  fill_common(info);
  // No flag is set, so the host is not told that it may run component and controller apart; here
  // they are one object.
  info.class_flags = 0;
  copy_text(info.sub_categories, identity::kVst3Subcategories);
  copy_text(info.vendor, identity::kVendor);
  copy_text(info.version, identity::kVersion);
  copy_text(info.sdk_version, identity::kVst3SdkVersion);
}

}  // namespace

const Uid& class_id() {
  return kClassId;
}

void fill_factory_info(PFactoryInfo& info) {
  copy_text(info.vendor, identity::kVendor);
  copy_text(info.url, identity::kUrl);
  copy_text(info.email, identity::kEmail);
  info.flags = PFactoryInfo::kUnicode;
}

void fill_class_info(PClassInfo& info) {
  fill_common(info);
}
void fill_class_info(PClassInfo2& info) {
  fill_extended(info);
}
void fill_class_info(PClassInfoW& info) {
  fill_extended(info);
}

}  // namespace zumbak::vst3
