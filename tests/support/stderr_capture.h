#pragma once
// What a plug-in writes to this process's standard error while a test body
// runs (the VST3 editor's log, and the CLAP editor's without a host log).

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace zumbak::testing {

template <typename Body>
std::string stderr_of(Body&& body) {
  std::fflush(stderr);
  std::FILE* file = std::tmpfile();
  const int saved = dup(2);
  dup2(fileno(file), 2);
  body();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string text;
  std::rewind(file);
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

// How often `part` occurs in `text`.
inline std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

}  // namespace zumbak::testing
