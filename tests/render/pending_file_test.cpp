#include "render/pending_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zumbak::render {
namespace {

namespace fs = std::filesystem;

class PendingFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zumbak-pending-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {})); }
  static std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir_;
};

TEST_F(PendingFileTest, TheFileAppearsWholeOnlyAtCommit) {
  const fs::path target = dir_ / "out.wav";
  {
    PendingFile file(target.string());
    const std::uint8_t bytes[] = {'a', 'b', 'c'};
    file.write(bytes);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(fs::path(file.temporary_path()).parent_path(), dir_);
    file.commit();
  }
  EXPECT_EQ(contents(target), "abc");
  EXPECT_EQ(entries(), 1u);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st{};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(PendingFileTest, AnAbandonedFileLeavesNothingAndKeepsTheOldOne) {
  const fs::path target = dir_ / "out.wav";
  std::ofstream(target) << "old";
  {
    PendingFile file(target.string());
    const std::uint8_t bytes[] = {'n', 'e', 'w'};
    file.write(bytes);
  }
  EXPECT_EQ(contents(target), "old");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(PendingFileTest, AMissingFolderIsReportedWithTheFileName) {
  const std::string target = (dir_ / "missing" / "out.wav").string();
  try {
    PendingFile file(target);
    FAIL() << "created a file in a missing folder";
  } catch (const OutputError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot create '" + target + "': No such file or directory");
  }
}

TEST_F(PendingFileTest, ATargetThatIsAFolderFailsAtCommitWithoutLeftovers) {
  const fs::path target = dir_ / "taken";
  fs::create_directory(target);
  PendingFile file(target.string());
  EXPECT_THROW(file.commit(), OutputError);
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
}  // namespace zumbak::render
