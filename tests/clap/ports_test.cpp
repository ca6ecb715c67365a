// The audio ports, the one audio-ports configuration and the note ports.

#include <gtest/gtest.h>

#include <string>

#include "support/clap/hosted_plugin.h"

namespace zumbak::testing {
namespace {

// Checks the layout the plug-in reports to a host: one stereo output, no audio input, one matching
// configuration and one note input. Each test fetches an extension table by its id through the
// fixture and asks it for counts, entries and refusals. Apart from the configuration test, which
// activates the plug-in, the tests query it while inactive.
class ClapPorts : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(plugin.init()); }

  // The lookup returns an untyped pointer and the cast is unchecked, so `Ext` has to be the table
  // type that belongs to `id`.
  template <typename Ext>
  const Ext& ext(const char* id) {
    const void* e = plugin.extension(id);
    EXPECT_NE(e, nullptr) << id;
    return *static_cast<const Ext*>(e);
  }

  // Declaration order is construction order: `plugin` takes references to the two members above
  // it.
  ClapModule module;
  FakeHost host;
  HostedPlugin plugin{module, host};
};

TEST_F(ClapPorts, OneStereoMainOutputAndNoInput) {
  const auto& ports = ext<clap::PluginAudioPorts>(clap::kExtAudioPorts);
  const clap::Plugin* p = plugin.plugin();
  EXPECT_EQ(ports.count(p, true), 0u);
  ASSERT_EQ(ports.count(p, false), 1u);

  clap::AudioPortInfo info{};
  // Both refusals stay inside one limit and break the other: index 0 does not exist among inputs,
  // and index 1 is one past the single output.
  EXPECT_FALSE(ports.get(p, 0, true, &info));
  EXPECT_FALSE(ports.get(p, 1, false, &info));
  ASSERT_TRUE(ports.get(p, 0, false, &info));
  EXPECT_EQ(info.id, 0u);
  EXPECT_EQ(std::string(info.name), "Output");
  EXPECT_EQ(info.flags, clap::kAudioPortIsMain);
  EXPECT_EQ(info.channel_count, 2u);
  EXPECT_EQ(std::string(info.port_type), clap::kPortStereo);
  // With no input there is nothing to pair the output with for in-place processing, hence the
  // invalid id.
  EXPECT_EQ(info.in_place_pair, clap::kInvalidId);
}

TEST_F(ClapPorts, TheStereoConfigurationDescribesTheSameLayout) {
  const auto& configs = ext<clap::PluginAudioPortsConfig>(clap::kExtAudioPortsConfig);
  const clap::Plugin* p = plugin.plugin();
  ASSERT_EQ(configs.count(p), 1u);

  clap::AudioPortsConfig config{};
  EXPECT_FALSE(configs.get(p, 1, &config));
  ASSERT_TRUE(configs.get(p, 0, &config));
  EXPECT_EQ(std::string(config.name), "Stereo");
  EXPECT_EQ(config.input_port_count, 0u);
  EXPECT_EQ(config.output_port_count, 1u);
  EXPECT_FALSE(config.has_main_input);
  // CLAP allows null for the missing input's type, but hosts that read it
  // as a text stop there; the empty text serves both.
  ASSERT_NE(config.main_input_port_type, nullptr);
  EXPECT_STREQ(config.main_input_port_type, "");
  EXPECT_TRUE(config.has_main_output);
  EXPECT_EQ(config.main_output_channel_count, 2u);
  EXPECT_EQ(std::string(config.main_output_port_type), clap::kPortStereo);

  // Selecting it works while inactive only; an unknown id never does.
  EXPECT_TRUE(configs.select(p, config.id));
  EXPECT_FALSE(configs.select(p, config.id + 1));
  ASSERT_TRUE(plugin.activate(48000.0));
  // The role is set back to the main thread so that being active is the reason for the refusal;
  // the same id was accepted before activation.
  host.role = ThreadRole::Main;
  EXPECT_FALSE(configs.select(p, config.id));
}

TEST_F(ClapPorts, OneNoteInputTakingClapAndMidiNotes) {
  const auto& ports = ext<clap::PluginNotePorts>(clap::kExtNotePorts);
  const clap::Plugin* p = plugin.plugin();
  EXPECT_EQ(ports.count(p, false), 0u);
  ASSERT_EQ(ports.count(p, true), 1u);

  clap::NotePortInfo info{};
  EXPECT_FALSE(ports.get(p, 0, false, &info));
  ASSERT_TRUE(ports.get(p, 0, true, &info));
  EXPECT_EQ(std::string(info.name), "Note Input");
  // Equality on the mask means that both dialects are offered and no third one. The preferred
  // dialect has to be one of the two.
  EXPECT_EQ(info.supported_dialects, clap::kNoteDialectClap | clap::kNoteDialectMidi);
  EXPECT_EQ(info.preferred_dialect, clap::kNoteDialectClap);
}

TEST_F(ClapPorts, OffersNoExtensionItDoesNotImplement) {
  EXPECT_EQ(plugin.extension("clap.latency"), nullptr);
  EXPECT_EQ(plugin.extension("clap.tail"), nullptr);
  EXPECT_EQ(plugin.extension(""), nullptr);
}

}  // namespace
}  // namespace zumbak::testing
