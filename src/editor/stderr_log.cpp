#include <cstdio>
#include <string>

#include "editor/log_sink.h"

namespace zumbak {
namespace {

constexpr std::string_view kLevelNames[] = {"debug", "info", "warning", "error"};

}  // namespace

void StderrLog::write(LogLevel level, std::string_view target, std::string_view text) {
  // One write of the whole line, so that lines of other threads do not cut in.
  std::string line = "[";
  line += kLevelNames[static_cast<std::size_t>(level)];
  line += ' ';
  line += target;
  line += "] ";
  line += text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace zumbak
