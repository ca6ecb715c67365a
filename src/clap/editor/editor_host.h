#pragma once
// What the editor asks of a CLAP host, and where its log lines go.
//
// `ClapEditorContext`: a panel gesture changes the parameter set at once (so
// the next state poll shows it) and is queued for the host as gesture and
// value events, written by the next `process` or params `flush`; a flush is
// requested through the host's params extension where it has one (a host
// without one, such as Carla, still gets the events from its next block).
// A resize goes to the host's gui extension, in the host's pixels (the
// panel's points times the scale the host set); without one it is refused.
// A change to the saved state goes to the host's state extension as
// `mark_dirty`, where the host has one.
//
// `ClapLog`: the host's log extension, or standard error where the host has
// none.
//
// Threads: both are used on the host's main thread only.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "editor/editor_context.h"
#include "editor/log_sink.h"

namespace zumbak {

class ClapInstance;

class ClapEditorContext final : public EditorContext {
 public:
  explicit ClapEditorContext(ClapInstance& instance) : instance_(instance) {}

  void begin_gesture(std::size_t index) override;
  void set_normalised(std::size_t index, double normalised) override;
  void end_gesture(std::size_t index) override;
  bool request_resize(uint32_t width, uint32_t height) override;
  void mark_dirty() override;
  bool load_preset(const FactoryPreset& preset) override;

  // The host's scale (0 when it set none), kept by the editor.
  void set_scale(double scale) { scale_ = scale; }

 private:
  void request_flush() const;

  ClapInstance& instance_;
  double scale_ = 0;
};

class ClapLog final : public LogSink {
 public:
  explicit ClapLog(const ClapInstance& instance) : instance_(instance) {}
  void write(LogLevel level, std::string_view target, std::string_view text) override;

 private:
  const ClapInstance& instance_;
  StderrLog fallback_;
};

}  // namespace zumbak
