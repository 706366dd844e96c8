// Where the program looks for its content and font, installed or in its build trees.
#include <gtest/gtest.h>

#include "game/app/InstallLayout.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Both layouts live in one temporary folder: the build places from the constructor and, when a
// test calls Install, a finished tree under a prefix. A test then picks the program's folder, and
// that choice alone decides which of the two should be found.
class InstallLayoutTest : public ::testing::Test {
 protected:
  InstallLayoutTest() {
    build.sourceContent = dir.Path() / "src" / "content";
    build.buildContent = dir.Path() / "build" / "content";
    // Only the path of the build font is set and no file is written there, so the tests that
    // expect it back compare paths and do not need it to exist.
    build.font = dir.Path() / "system-fonts" / "Game.ttf";
    dir.Write("src/content/Scenes/build.json", "{}");
    dir.Write("build/content/Audio/a.wav", "");
  }
  // An installed tree below `prefix`: bin/, the content, the generated sounds, the font.
  fs::path Install(const std::string& prefix) {
    dir.Write(prefix + "/bin/stampede", "");
    dir.Write(prefix + "/share/stoplight-stampede/content/Scenes/build.json", "{}");
    dir.Write(prefix + "/share/stoplight-stampede/generated/Audio/a.wav", "");
    dir.Write(prefix + "/share/stoplight-stampede/fonts/Game.ttf", "");
    return dir.Path() / prefix / "bin";
  }
  testing_support::TempDir dir;
  BuildPlaces build;
};

TEST_F(InstallLayoutTest, InstalledProgramReadsTheTreeBesideItsOwnFolder) {
  const fs::path bin = Install("usr");
  const fs::path shared = dir.Path() / "usr" / "share" / "stoplight-stampede";
  // A path that ends in a slash has an empty last part, so its parent is "usr/bin" and not "usr".
  // Both spellings must still lead to "usr/share".
  for (const fs::path& programDir : {bin, fs::path(bin.string() + "/")}) {
    InstallLayout layout = FindInstallLayout("", programDir, build);
    EXPECT_TRUE(layout.installed);
    ASSERT_EQ(layout.contentRoots.size(), 2u);
    EXPECT_EQ(layout.contentRoots[0], shared / "content");
    EXPECT_EQ(layout.contentRoots[1], shared / "generated");
    EXPECT_EQ(layout.font, shared / "fonts" / "Game.ttf");
    // Install writes no atlas, so its path is expected even when the file is absent.
    EXPECT_EQ(layout.fontAtlas, shared / "generated" / "Fonts" / "Game.atlas");
  }
}

TEST_F(InstallLayoutTest, ContentOptionComesFirstAndKeepsTheGeneratedSounds) {
  const fs::path bin = Install("opt/game");
  // "mine" is relative and is never created, yet it must come back unchanged as the first root.
  InstallLayout layout = FindInstallLayout("mine", bin, build);
  ASSERT_EQ(layout.contentRoots.size(), 2u);
  EXPECT_EQ(layout.contentRoots[0], fs::path("mine"));
  EXPECT_EQ(layout.contentRoots[1], dir.Path() / "opt/game/share/stoplight-stampede/generated");

  // Nothing is installed beside this folder, so the second root comes from the build tree instead.
  layout = FindInstallLayout("mine", dir.Path() / "build", build);
  ASSERT_EQ(layout.contentRoots.size(), 2u);
  EXPECT_EQ(layout.contentRoots[0], fs::path("mine"));
  EXPECT_EQ(layout.contentRoots[1], build.buildContent);
}

TEST_F(InstallLayoutTest, ProgramInItsBuildFolderReadsTheSourceAndBuildTrees) {
  InstallLayout layout = FindInstallLayout("", dir.Path() / "build", build);
  EXPECT_FALSE(layout.installed);
  ASSERT_EQ(layout.contentRoots.size(), 2u);
  EXPECT_EQ(layout.contentRoots[0], build.sourceContent);
  EXPECT_EQ(layout.contentRoots[1], build.buildContent);
  EXPECT_EQ(layout.font, build.font);
  EXPECT_EQ(layout.fontAtlas, build.buildContent / "Fonts" / "Game.atlas");
  // Without the generated sounds (not built yet) only the authored content is read.
  fs::remove_all(build.buildContent);
  // The roots drop from two to one because a missing generated folder is left out, not listed as a
  // dead path.
  EXPECT_EQ(FindInstallLayout("", dir.Path() / "build", build).contentRoots.size(), 1u);
}

TEST_F(InstallLayoutTest, UnknownProgramFolderOrAMissingInstalledFontFallsBackToTheBuild) {
  EXPECT_FALSE(FindInstallLayout("", "", build).installed);
  const fs::path bin = Install("usr");
  fs::remove(dir.Path() / "usr/share/stoplight-stampede/fonts/Game.ttf");
  // The content tree is still complete here, so the font falls back on its own.
  EXPECT_EQ(FindInstallLayout("", bin, build).font, build.font);
}

}  // namespace
