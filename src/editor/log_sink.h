#pragma once
// Where the editor's log lines go: each format provides one (CLAP: the host's
// log extension when the host has one; otherwise, and for VST3, standard
// error through `StderrLog`).
//
// Threads: the editor writes only on the host's main thread.

#include <cstdint>
#include <string_view>

namespace zumbak {

enum class LogLevel : uint8_t { Debug, Info, Warning, Error };

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(LogLevel level, std::string_view target, std::string_view text) = 0;
};

// One line per write on standard error: "[error zumbak::editor] text".
class StderrLog final : public LogSink {
 public:
  void write(LogLevel level, std::string_view target, std::string_view text) override;
};

}  // namespace zumbak
