// What the built zumbak-render does with each kind of output: a file (also
// through symbolic links) is replaced whole and the links stay; a FIFO, a
// character device and standard output are written in place as streams, with
// the same bytes a file gets; a folder or a socket is refused with status 2.
// Everything happens inside the fixture's own folder.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "folder_fixture.h"

namespace zumbak::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kArgs = "--bars 1 --format f32 ";

// Reads a FIFO on a thread of its own until its writer closes it. Opened
// before the writer comes, without waiting; gives up after a minute without
// a writer, so that a render that never opens the FIFO fails the test
// instead of hanging it.
class FifoReader {
 public:
  explicit FifoReader(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK)) {
    if (fd_ >= 0) thread_ = std::thread([this] { read_all(); });
  }
  ~FifoReader() {
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }

  std::string bytes() {
    if (thread_.joinable()) thread_.join();
    return bytes_;
  }

 private:
  void read_all() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < give_up) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n > 0) bytes_.append(buffer, static_cast<std::size_t>(n));
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return;  // the writer is done
    }
  }

  int fd_;
  std::thread thread_;
  std::string bytes_;
};

class RenderOutputs : public FolderFixture {
 protected:
  void SetUp() override {
    FolderFixture::SetUp();
    ASSERT_EQ(render(kArgs + quoted(path("reference.wav"))), 0) << error_text();
    reference_ = slurp(path("reference.wav"));
    ASSERT_GT(reference_.size(), 96000u * 8u);
  }

  static std::string quoted(const std::string& s) { return "'" + s + "'"; }

  // Runs the renderer; its standard error goes to a file of the folder.
  int render(const std::string& args) const {
    const std::string command =
        "'" ZUMBAK_RENDER_BIN "' " + args + " 2>" + quoted(path("stderr.txt"));
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  std::string error_text() const { return slurp(path("stderr.txt")); }

  // The folder's entries other than the reference render and standard error.
  std::vector<std::string> others() const {
    std::vector<std::string> names;
    for (const std::string& name : files()) {
      if (name != "reference.wav" && name != "stderr.txt") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string reference_;
};

TEST_F(RenderOutputs, AFifoIsWrittenInPlaceAsAStream) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  fs::create_symlink("fifo", dir_ / "to-fifo");
  for (const char* name : {"fifo", "to-fifo"}) {
    FifoReader reader(path("fifo"));
    EXPECT_EQ(render(kArgs + quoted(path(name))), 0) << name << ": " << error_text();
    EXPECT_TRUE(reader.bytes() == reference_) << name;
    EXPECT_TRUE(fs::is_fifo(dir_ / "fifo")) << name;
    EXPECT_TRUE(fs::is_symlink(dir_ / "to-fifo")) << name;
    EXPECT_EQ(others(), (std::vector<std::string>{"fifo", "to-fifo"})) << name;
  }
}

// Run from the folder, so that a "-" taken for a file name shows there.
TEST_F(RenderOutputs, DashIsStandardOutputIntoAPipe) {
  const std::string command =
      "cd " + quoted(dir_.string()) + " && exec '" ZUMBAK_RENDER_BIN "' " + kArgs + "-";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string bytes;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    bytes.append(buffer, n);
  const int raw = ::pclose(pipe);
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
  EXPECT_TRUE(bytes == reference_) << bytes.size() << " bytes";
  EXPECT_TRUE(others().empty()) << others().front();
}

// A character device made in the folder with the numbers of /dev/null, so
// that no test ever writes the real one; making one needs root.
TEST_F(RenderOutputs, ACharacterDeviceIsWrittenInPlace) {
  if (::mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "making a device needs root: " << std::strerror(errno);
  }
  fs::create_symlink(dir_ / "null", dir_ / "to-null");
  for (const char* name : {"null", "to-null"}) {
    EXPECT_EQ(render(kArgs + quoted(path(name))), 0) << name << ": " << error_text();
    EXPECT_TRUE(fs::is_character_file(dir_ / "null")) << name;
    EXPECT_TRUE(fs::is_symlink(dir_ / "to-null")) << name;
    EXPECT_EQ(others(), (std::vector<std::string>{"null", "to-null"})) << name;
  }
}

// A link to a file, a link to a new name, a chain of links (relative and
// absolute): the file at the end gets the render and keeps its permissions,
// the links stay as they were, and nothing else is left.
TEST_F(RenderOutputs, LinksLeadTheRenderToTheFileTheyName) {
  fs::create_directory(dir_ / "sub");
  std::ofstream(dir_ / "sub" / "old.wav") << "old";
  fs::permissions(dir_ / "sub" / "old.wav", fs::perms(0640));
  fs::create_symlink("sub/old.wav", dir_ / "to-old");
  fs::create_symlink("sub/new.wav", dir_ / "to-new");
  fs::create_symlink(dir_ / "to-old", dir_ / "sub" / "chain");
  struct Case {
    const char* link;
    fs::path file;
  };
  const Case cases[] = {
      {"to-old", "sub/old.wav"}, {"to-new", "sub/new.wav"}, {"sub/chain", "sub/old.wav"}};
  for (const Case& c : cases) {
    std::ofstream(dir_ / "sub" / "old.wav") << "old";
    const fs::path link_text = fs::read_symlink(dir_ / c.link);
    EXPECT_EQ(render(kArgs + quoted(path(c.link))), 0) << c.link << ": " << error_text();
    EXPECT_TRUE(slurp(dir_ / c.file) == reference_) << c.link;
    EXPECT_EQ(fs::read_symlink(dir_ / c.link), link_text) << c.link;
    EXPECT_EQ(fs::status(dir_ / "sub" / "old.wav").permissions(), fs::perms(0640)) << c.link;
  }
  EXPECT_EQ(others(), (std::vector<std::string>{"sub", "to-new", "to-old"}));
  std::vector<std::string> in_sub;
  for (const auto& e : fs::directory_iterator(dir_ / "sub"))
    in_sub.push_back(e.path().filename().string());
  std::sort(in_sub.begin(), in_sub.end());
  EXPECT_EQ(in_sub, (std::vector<std::string>{"chain", "new.wav", "old.wav"}));
}

// What cannot take a stream of bytes is refused: one line, status 2, and
// the thing left as it was.
TEST_F(RenderOutputs, FoldersAndSocketsAreRefused) {
  fs::create_directory(dir_ / "folder");
  fs::create_symlink("folder", dir_ / "to-folder");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = path("socket");
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  struct Case {
    const char* name;
    const char* message;
  };
  const Case cases[] = {{"folder", "Is a directory"},
                        {"to-folder", "Is a directory"},
                        {"socket", "it is a socket; the output may be a file, a FIFO"}};
  for (const Case& c : cases) {
    EXPECT_EQ(render(kArgs + quoted(path(c.name))), 2) << c.name;
    const std::string err = error_text();
    const std::string start = "zumbak-render: cannot write '" + path(c.name) + "': ";
    EXPECT_EQ(err.rfind(start, 0), 0u) << err;
    EXPECT_NE(err.find(c.message, start.size()), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  ::close(sock);
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
  EXPECT_TRUE(fs::is_socket(dir_ / "socket"));
  EXPECT_EQ(others(), (std::vector<std::string>{"folder", "socket", "to-folder"}));
}

}  // namespace
}  // namespace zumbak::testing
