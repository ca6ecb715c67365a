// zumbak-preset-rewrite [--check] FILE...: writes each factory preset data
// file again around what the state writer makes of its document, so that a
// change of the writer (a parameter added, say) reaches every preset in one
// run. A file that would not change is left alone; with --check nothing is
// written, and the exit status is 1 when a file would change. A file that
// does not read is named and left alone, and the exit status is 2.
// `cmake --build --preset release --target rewrite-presets` runs it over the
// presets folder.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "preset_rewrite/preset_rewrite.h"

namespace fs = std::filesystem;

namespace {

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

// Writes beside the file and renames over it, so that a failed write leaves
// the old file whole.
bool replace_file(const fs::path& path, const std::string& text) {
  fs::path temporary = path;
  temporary += ".rewrite";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error) fs::remove(temporary, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  const bool check = argc > 1 && std::string_view(argv[1]) == "--check";
  if (check) ++first;
  if (first >= argc) {
    std::fprintf(stderr, "usage: zumbak-preset-rewrite [--check] FILE...\n");
    return 2;
  }
  int status = 0;
  try {
    for (int i = first; i < argc; ++i) {
      const fs::path path = argv[i];
      const std::optional<std::string> text = read_file(path);
      std::string why = "cannot be read";
      const std::optional<std::string> rewritten =
          text ? zumbak::preset_rewrite::rewrite(*text, why) : std::nullopt;
      if (!rewritten) {
        std::fprintf(stderr, "zumbak-preset-rewrite: %s: %s\n", argv[i], why.c_str());
        status = 2;
        continue;
      }
      if (*rewritten == *text) continue;
      if (check) {
        std::fprintf(stderr, "zumbak-preset-rewrite: %s is not what the state writer writes\n",
                     argv[i]);
        if (status == 0) status = 1;
      } else if (replace_file(path, *rewritten)) {
        std::printf("rewrote %s\n", argv[i]);
      } else {
        std::fprintf(stderr, "zumbak-preset-rewrite: %s: cannot be written\n", argv[i]);
        status = 2;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zumbak-preset-rewrite: %s\n", e.what());
    return 2;
  }
  return status;
}
