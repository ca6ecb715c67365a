// Where a plug-in module looks for its panel program: beside itself, beside
// the file it links to, then in <prefix>/libexec/zumbak of an installed
// <prefix>/lib/clap; the module's path is taken when it is loaded, so a host
// that loads it by a relative path and then changes its working folder gets
// the module's own program, never one from the host's folder, the working
// folder or PATH. Each case loads its own copy of a module carrying the
// search, since the loader would hand back an already loaded file.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zumbak::testing {
namespace {

namespace fs = std::filesystem;

class TemporaryTree {
 public:
  TemporaryTree() {
    std::string pattern = (fs::temp_directory_path() / "zumbak-program-path-XXXXXX").string();
    root_ = mkdtemp(pattern.data()) != nullptr ? fs::path(pattern).string() : std::string();
  }
  ~TemporaryTree() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  TemporaryTree(const TemporaryTree&) = delete;
  TemporaryTree& operator=(const TemporaryTree&) = delete;

  std::string path(const std::string& relative) const { return root_ + "/" + relative; }

  void module(const std::string& relative) const {
    fs::create_directories(fs::path(path(relative)).parent_path());
    fs::copy_file(ZUMBAK_PROBE_MODULE, path(relative));
  }
  void program(const std::string& relative) const {
    fs::create_directories(fs::path(path(relative)).parent_path());
    std::ofstream(path(relative)) << "#!/bin/sh\nexit 0\n";
    fs::permissions(path(relative), fs::perms::owner_all | fs::perms::group_exec);
  }
  void link(const std::string& relative, const std::string& target) const {
    fs::create_directories(fs::path(path(relative)).parent_path());
    fs::create_symlink(path(target), path(relative));
  }

 private:
  std::string root_;
};

// The working folder for a while.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::string& folder) : saved_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~WorkingFolder() { fs::current_path(saved_); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  fs::path saved_;
};

struct Search {
  std::string found;
  std::string looked_at;
};

// Loads `name` from `load_folder`, then asks for the program from
// `open_folder` with PATH holding a program of the same name.
Search search_from(const TemporaryTree& tree, const std::string& load_folder,
                   const std::string& name, const std::string& open_folder) {
  void* module = nullptr;
  {
    WorkingFolder loading(tree.path(load_folder));
    module = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  EXPECT_NE(module, nullptr) << dlerror();
  if (module == nullptr) return {};
  using Find = void (*)(std::string*, std::string*);
  auto find = reinterpret_cast<Find>(dlsym(module, "zumbak_probe_find_program"));
  EXPECT_NE(find, nullptr);
  Search search;
  if (find != nullptr) {
    const std::string path = getenv("PATH") != nullptr ? getenv("PATH") : "";
    setenv("PATH", tree.path("bin").c_str(), 1);
    WorkingFolder opening(tree.path(open_folder));
    find(&search.found, &search.looked_at);
    setenv("PATH", path.c_str(), 1);
  }
  dlclose(module);
  return search;
}

// Programs a host must never be handed: in PATH, in the working folder at
// opening time, in the folder the module was loaded from.
void plant_decoys(const TemporaryTree& tree) {
  tree.program("bin/zumbak-panel");
  tree.program("elsewhere/zumbak-panel");
  tree.program("host/zumbak-panel");
}

TEST(PanelProgramPath, ARelativelyLoadedModuleFindsItsOwnProgram) {
  TemporaryTree tree;
  plant_decoys(tree);
  tree.module("host/.clap/Zumbak.clap");
  tree.program("host/.clap/zumbak-panel");
  const Search search = search_from(tree, "host", ".clap/Zumbak.clap", "elsewhere");
  EXPECT_EQ(search.found, tree.path("host/.clap/zumbak-panel"));
}

TEST(PanelProgramPath, AMissingProgramNamesOnlyTheModulesOwnPlaces) {
  TemporaryTree tree;
  plant_decoys(tree);
  tree.module("host/plugins/clap/Zumbak.clap");
  const Search search = search_from(tree, "host/plugins", "clap/Zumbak.clap", "elsewhere");
  EXPECT_EQ(search.found, "");
  EXPECT_EQ(search.looked_at, tree.path("host/plugins/clap/zumbak-panel") + ", " +
                                  tree.path("host/libexec/zumbak/zumbak-panel"));
}

TEST(PanelProgramPath, TheInstalledPlacesComeInOrder) {
  // A system install (prefix/lib/clap and prefix/libexec/zumbak), reached
  // by an absolute path or through a per-user link.
  struct Case {
    const char* name;
    std::vector<const char*> programs;
    const char* load;
    const char* expected;
  };
  const Case cases[] = {
      {"the installed program",
       {"usr/libexec/zumbak/zumbak-panel"},
       "usr/lib/clap/Zumbak.clap",
       "usr/libexec/zumbak/zumbak-panel"},
      {"beside the module first",
       {"usr/lib/clap/zumbak-panel", "usr/libexec/zumbak/zumbak-panel"},
       "usr/lib/clap/Zumbak.clap",
       "usr/lib/clap/zumbak-panel"},
      {"through a link, the installed program",
       {"usr/libexec/zumbak/zumbak-panel"},
       "home/.clap/Zumbak.clap",
       "usr/libexec/zumbak/zumbak-panel"},
      {"through a link, beside the link first",
       {"home/.clap/zumbak-panel", "usr/libexec/zumbak/zumbak-panel"},
       "home/.clap/Zumbak.clap",
       "home/.clap/zumbak-panel"},
      {"through a link, beside its target next",
       {"usr/lib/clap/zumbak-panel", "usr/libexec/zumbak/zumbak-panel"},
       "home/.clap/Zumbak.clap",
       "usr/lib/clap/zumbak-panel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryTree tree;
    plant_decoys(tree);
    tree.module("usr/lib/clap/Zumbak.clap");
    tree.link("home/.clap/Zumbak.clap", "usr/lib/clap/Zumbak.clap");
    for (const char* program : c.programs) tree.program(program);
    const Search search = search_from(tree, "host", tree.path(c.load), "elsewhere");
    EXPECT_EQ(search.found, tree.path(c.expected));
  }
}

}  // namespace
}  // namespace zumbak::testing
