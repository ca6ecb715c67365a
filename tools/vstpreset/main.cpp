// zumbak-vstpreset FOLDER: writes one .vstpreset file per factory preset
// into FOLDER (made if missing), and removes any other .vstpreset file there,
// so that a renamed preset leaves no stale file behind. Run by the build.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "lib/base/identity.h"
#include "presets/factory_presets.h"
#include "vstpreset/vstpreset_file.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  using namespace zumbak;
  if (argc != 2) {
    std::fprintf(stderr, "usage: zumbak-vstpreset FOLDER\n");
    return 2;
  }
  try {
    const fs::path folder = argv[1];
    fs::create_directories(folder);
    std::set<std::string> written;
    for (const FactoryPreset& preset : factory_presets()) {
      const std::string name = vstpreset::file_name(preset.name);
      const auto bytes = vstpreset::preset_file(identity::kVst3ClassId, preset.document);
      std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
      out.close();
      if (!out) throw std::runtime_error("cannot write " + (folder / name).string());
      written.insert(name);
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      const fs::path& path = entry.path();
      if (path.extension() == ".vstpreset" && !written.contains(path.filename().string())) {
        fs::remove(path);
      }
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zumbak-vstpreset: %s\n", e.what());
    return 2;
  }
}
