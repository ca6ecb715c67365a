// What a scanning host reads from the module: the exported entry points, the
// factory's info and the one class in all three forms of class info, and the
// bundle's moduleinfo.json, which hosts read instead of loading the module.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "lib/base/identity.h"
#include "support/vst3/hosted_vst3.h"
#include "support/vst3/vst3_module.h"

namespace zumbak::testing {
namespace {

using namespace vst3;

// Reads the module's description through the three generations of the factory interface, compares
// it with the bundle's JSON file, and then creates instances to check refusals and reference
// counts. Each test loads the module for itself, so none depends on another. The small helpers
// turn UTF-16 fields, raw class ids and JSON values into string objects, which compare by content;
// this one is needed because EXPECT_STREQ does not take char16_t strings.
std::u16string text16(const char16_t* s) {
  return std::u16string(s);
}

// A class id as moduleinfo.json writes it: its 16 bytes in upper-case hex.
std::string hex_text(const TUID cid) {
  std::string out;
  for (int k = 0; k < 16; ++k) {
    // Two digits and the terminating zero.
    char pair[3];
    // The cast keeps a byte of 0x80 or more from being sign-extended, which would print as
    // FFFFFF80 and be cut to FF. The letter Z, 0x5A, gives 5A.
    std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(cid[k]));
    out += pair;
  }
  return out;
}

// Throws when the key is missing or its value is not a string, so a gap in the file fails the test
// instead of comparing as empty text.
std::string text_at(const nlohmann::json& object, const char* key) {
  return object.at(key).get<std::string>();
}

TEST(Vst3Factory, ExportsOnlyTheModuleEntryPoints) {
  Vst3Module module;
  ASSERT_NE(module.factory(), nullptr) << Vst3Module::library_path();
  EXPECT_NE(module.symbol("ModuleEntry"), nullptr);
  EXPECT_NE(module.symbol("ModuleExit"), nullptr);
  // A null lookup means the name is not exported. The second name is a constructor in Itanium C++
  // mangling, so it stands for the C++ internals that must stay hidden.
  EXPECT_EQ(module.symbol("clap_entry"), nullptr);
  EXPECT_EQ(module.symbol("_ZN6zumbak6PluginC1Ev"), nullptr);  // zumbak::Plugin::Plugin()
}

TEST(Vst3Factory, DescribesTheVendorAndOneInstrumentClass) {
  Vst3Module module;
  IPluginFactory* f = module.factory();
  ASSERT_NE(f, nullptr);

  PFactoryInfo info{};
  ASSERT_EQ(f->getFactoryInfo(&info), kResultOk);
  EXPECT_STREQ(info.vendor, "Zumbak");
  EXPECT_STREQ(info.url, "");
  EXPECT_STREQ(info.email, "");
  EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
  // Asserted, because the class queries below rely on index 0 being valid and index 1 being the
  // first invalid one.
  ASSERT_EQ(f->countClasses(), 1);

  PClassInfo c{};
  ASSERT_EQ(f->getClassInfo(0, &c), kResultOk);
  // The id is 16 raw bytes with no terminating zero, so it is compared by length and not as a C
  // string.
  EXPECT_EQ(std::memcmp(c.cid, "ZumbakDrumUnit01", 16), 0);
  // The largest int32_t, which VST3 uses to say that a host may create any number of instances.
  EXPECT_EQ(c.cardinality, 2147483647);
  EXPECT_STREQ(c.category, "Audio Module Class");
  EXPECT_STREQ(c.name, "Zumbak");
  EXPECT_EQ(f->getClassInfo(1, &c), kInvalidArgument);
  EXPECT_EQ(f->getClassInfo(0, nullptr), kInvalidArgument);

  // The newer interfaces describe the same class with more fields. Id, cardinality, category and
  // name are checked again in each form, since a host may read just one of them.
  IPluginFactory2* f2 = module.factory2();
  ASSERT_NE(f2, nullptr);
  PClassInfo2 c2{};
  ASSERT_EQ(f2->getClassInfo2(0, &c2), kResultOk);
  EXPECT_EQ(std::memcmp(c2.cid, "ZumbakDrumUnit01", 16), 0);
  EXPECT_EQ(c2.cardinality, 2147483647);
  EXPECT_STREQ(c2.category, "Audio Module Class");
  EXPECT_STREQ(c2.name, "Zumbak");
  EXPECT_STREQ(c2.sub_categories, "Instrument|Drum");
  EXPECT_STREQ(c2.vendor, "Zumbak");
  EXPECT_STREQ(c2.version, "0.1.0");
  EXPECT_STREQ(c2.sdk_version, "VST 3.6.14");
  EXPECT_EQ(c2.class_flags, 0u);

  IPluginFactory3* f3 = module.factory3();
  ASSERT_NE(f3, nullptr);
  // In this form name, vendor, version and SDK version are UTF-16, while category and
  // subcategories stay 8-bit, hence the two kinds of comparison.
  PClassInfoW w{};
  ASSERT_EQ(f3->getClassInfoUnicode(0, &w), kResultOk);
  EXPECT_EQ(std::memcmp(w.cid, "ZumbakDrumUnit01", 16), 0);
  EXPECT_EQ(w.cardinality, 2147483647);
  EXPECT_STREQ(w.category, "Audio Module Class");
  EXPECT_EQ(text16(w.name), u"Zumbak");
  EXPECT_STREQ(w.sub_categories, "Instrument|Drum");
  EXPECT_EQ(text16(w.vendor), u"Zumbak");
  EXPECT_EQ(text16(w.version), u"0.1.0");
  EXPECT_EQ(text16(w.sdk_version), u"VST 3.6.14");
  EXPECT_EQ(f3->setHostContext(nullptr), kResultOk);
}

TEST(Vst3Factory, ModuleInfoFileSaysWhatTheFactorySays) {
  const std::string path = Vst3Module::bundle_path() + "/Contents/Resources/moduleinfo.json";
  std::ifstream file(path);
  ASSERT_TRUE(file) << path;
  // Malformed JSON throws here, which also fails the test.
  const nlohmann::json info = nlohmann::json::parse(file);

  Vst3Module module;
  IPluginFactory2* f = module.factory2();
  ASSERT_NE(f, nullptr);
  PFactoryInfo factory{};
  ASSERT_EQ(f->getFactoryInfo(&factory), kResultOk);
  PClassInfo2 c{};
  ASSERT_EQ(f->getClassInfo2(0, &c), kResultOk);

  EXPECT_EQ(text_at(info, "Name"), c.name);
  EXPECT_EQ(text_at(info, "Version"), c.version);
  const nlohmann::json& vendor = info.at("Factory Info");
  EXPECT_EQ(text_at(vendor, "Vendor"), factory.vendor);
  EXPECT_EQ(text_at(vendor, "URL"), factory.url);
  EXPECT_EQ(text_at(vendor, "E-Mail"), factory.email);
  EXPECT_EQ(vendor.at("Flags").at("Unicode").get<bool>(),
            (factory.flags & PFactoryInfo::kUnicode) != 0);

  const nlohmann::json& classes = info.at("Classes");
  // Asserted before element 0 is read; the file must list as many classes as the factory counts.
  ASSERT_EQ(classes.size(), static_cast<std::size_t>(f->countClasses()));
  const nlohmann::json& one = classes.at(0);
  EXPECT_EQ(text_at(one, "CID"), hex_text(c.cid));
  EXPECT_EQ(text_at(one, "Category"), c.category);
  EXPECT_EQ(text_at(one, "Name"), c.name);
  EXPECT_EQ(text_at(one, "Vendor"), c.vendor);
  EXPECT_EQ(text_at(one, "Version"), c.version);
  EXPECT_EQ(text_at(one, "SDKVersion"), c.sdk_version);
  EXPECT_EQ(one.at("Class Flags").get<uint32_t>(), c.class_flags);
  EXPECT_EQ(one.at("Cardinality").get<int32_t>(), c.cardinality);
  // The file holds the subcategories as an array and the factory as one string, so the entries are
  // joined with a bar: Instrument and Drum become Instrument|Drum. Order matters in this
  // comparison.
  std::string sub_categories;
  for (const nlohmann::json& s : one.at("Sub Categories")) {
    if (!sub_categories.empty()) sub_categories += '|';
    sub_categories += s.get<std::string>();
  }
  EXPECT_EQ(sub_categories, c.sub_categories);
}

TEST(Vst3Factory, CreatesTheClassOnlyAndOnlyThroughItsInterfaces) {
  Vst3Module module;
  IPluginFactory* f = module.factory();
  ASSERT_NE(f, nullptr);
  // Starts as a non-null address, so the null check after the first refusal proves that the call
  // cleared it.
  void* obj = &module;
  // Differs from the real class id in its last character alone.
  EXPECT_EQ(f->createInstance("ZumbakDrumUnit02", IComponent::iid.data(), &obj), kResultFalse);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(f->createInstance(nullptr, IComponent::iid.data(), &obj), kResultFalse);
  // The class is known but does not offer the factory's interface, so the answer is kNoInterface
  // rather than the kResultFalse of an unknown class.
  EXPECT_EQ(f->createInstance(identity::kVst3ClassId.data(), IPluginFactory::iid.data(), &obj),
            kNoInterface);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(f->createInstance(identity::kVst3ClassId.data(), IComponent::iid.data(), nullptr),
            kInvalidArgument);

  // Each interface a host may ask the instance for comes back as one object.
  for (const Uid* id : {&IAudioProcessor::iid, &IEditController::iid, &FUnknown::iid,
                        &IPluginBase::iid, &IProcessContextRequirements::iid}) {
    ASSERT_EQ(f->createInstance(identity::kVst3ClassId.data(), id->data(), &obj), kResultOk);
    // The returned pointer is for the interface asked for; it can be used as FUnknown because
    // every VST3 interface begins with FUnknown's methods.
    auto* unknown = static_cast<FUnknown*>(obj);
    auto* component = query_interface<IComponent>(unknown);
    ASSERT_NE(component, nullptr);
    // Creation gives one reference and the query a second. Releasing the component leaves 1 and
    // releasing the first pointer leaves 0, so both pointers share one counter and the instance is
    // freed in each round.
    EXPECT_EQ(component->release(), 1u);
    EXPECT_EQ(unknown->release(), 0u);
  }
}

}  // namespace
}  // namespace zumbak::testing
