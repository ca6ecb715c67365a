/*
 * Checks that output written through PendingFile goes to a temporary file in the target's folder
 * and reaches the target's name only on commit. The first two tests hold the object in an inner
 * block, so its destructor has run before they look at what is left in the folder.
 */
#include "render/pending_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "folder_fixture.h"

namespace zumbak::testing {
namespace {

using namespace render;

namespace fs = std::filesystem;

class PendingFileTest : public FolderFixture {
 protected:
  std::size_t entries() const { return files().size(); }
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
  EXPECT_EQ(slurp(target), "abc");
  EXPECT_EQ(entries(), 1u);
  // umask can only be read by setting it, so it is zeroed and put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // With a mask of 022 this expects 0644.
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(PendingFileTest, AnAbandonedFileLeavesNothingAndKeepsTheOldOne) {
  const fs::path target = dir_ / "out.wav";
  // The unnamed stream closes at the end of this statement, so "old" is on file before PendingFile
  // starts.
  std::ofstream(target) << "old";
  {
    PendingFile file(target.string());
    const std::uint8_t bytes[] = {'n', 'e', 'w'};
    // No commit follows, so leaving the block abandons the file.
    file.write(bytes);
  }
  EXPECT_EQ(slurp(target), "old");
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

TEST_F(PendingFileTest, ATargetThatIsAFolderIsRefusedBeforeAnythingIsWritten) {
  const fs::path target = dir_ / "taken";
  fs::create_directory(target);
  EXPECT_THROW(PendingFile{target.string()}, OutputError);
  EXPECT_TRUE(fs::is_directory(target));
  // The one entry is the folder "taken" itself; a leftover temporary would make two.
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
}  // namespace zumbak::testing
