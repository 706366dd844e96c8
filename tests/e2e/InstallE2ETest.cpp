// The install: `cmake --install` of this build into a temporary prefix gives the
// desktop layout, its files pass the desktop's validators, and the installed program
// plays a level headless from an unrelated folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <nlohmann/json.hpp>

#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Gives the command's exit code, or -1 when the shell was ended by a signal. A command the shell
// cannot find comes back as 127, so a validator that is not installed fails its test instead of
// passing unnoticed.
int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Single quotes keep spaces and dollar signs in a path literal for the shell.
std::string Quote(const fs::path& p) { return std::string("'").append(p.string()).append("'"); }

// A missing file reads as an empty string, so searches for expected text fail and PngSize gives
// {0, 0}.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Width and height from a PNG's header chunk; {0, 0} for anything else.
std::pair<int, int> PngSize(const fs::path& p) {
  // A PNG opens with an 8-byte signature, then the header chunk's 4-byte length and 4-byte type.
  // That puts the width at byte 16 and the height at byte 20, and 24 bytes are enough for both.
  // The name is compared from byte 1 because byte 0 is not a letter.
  const std::string data = ReadFile(p);
  if (data.size() < 24 || data.compare(1, 3, "PNG") != 0) return {0, 0};
  // PNG numbers are big-endian: 00 00 02 00 is 512. The casts matter where char is signed: the
  // last byte of 128 is 0x80, which would otherwise widen to -128 and spoil the result.
  auto be32 = [&](size_t at) {
    return (static_cast<unsigned char>(data[at]) << 24) | (static_cast<unsigned char>(data[at + 1]) << 16) |
           (static_cast<unsigned char>(data[at + 2]) << 8) | static_cast<unsigned char>(data[at + 3]);
  };
  return {static_cast<int>(be32(16)), static_cast<int>(be32(20))};
}

// One install serves every test of the suite. The tests only read the prefix and put their own
// logs and runs beside it in the same temporary folder.
class InstallE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new testing_support::TempDir();
    prefix = dir->Path() / "prefix";
    // The exit code is only stored here; SetUp checks it before each test. The log lies outside
    // the prefix, so it is not part of the installed tree.
    installCode = Shell(std::string(Quote(STAMPEDE_CMAKE)) + " --install " + Quote(STAMPEDE_BUILD_DIR) + " --prefix " +
                        Quote(prefix) + " > " + Quote(dir->Path() / "install.log") + " 2>&1");
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  // A fatal failure here makes GoogleTest skip the test's body, so no test looks at a half-made
  // prefix, and each one shows the install log.
  void SetUp() override { ASSERT_EQ(installCode, 0) << ReadFile(dir->Path() / "install.log"); }

  static inline testing_support::TempDir* dir = nullptr;
  static inline fs::path prefix;
  // Stays -1 until the install has run, so only a real exit code of 0 lets a test start.
  static inline int installCode = -1;
  const std::string id = STAMPEDE_APP_ID;
};

TEST_F(InstallE2E, LaysOutTheProgramItsDataAndTheDesktopFiles) {
  const fs::path shared = prefix / "share";
  for (const fs::path& p : {prefix / "bin" / "stampede", shared / "stoplight-stampede/content/Scenes/build.json",
                            shared / "stoplight-stampede/generated/Audio/Music/Background.wav",
                            shared / "stoplight-stampede/fonts/DejaVuSans-Bold.ttf",
                            shared / "stoplight-stampede/generated/Fonts/DejaVuSans-Bold.atlas",
                            shared / "applications" / (id + ".desktop"), shared / "metainfo" / (id + ".metainfo.xml"),
                            shared / "icons/hicolor/scalable/apps" / (id + ".svg"), shared / "man/man6/stampede.6"})
    EXPECT_TRUE(fs::is_regular_file(p)) << p;
  // The picture itself must have the size its folder promises: 48x48 has to hold a 48 by 48 PNG. A
  // missing icon fails too, as {0, 0}.
  for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    EXPECT_EQ(PngSize(shared / "icons/hicolor" / folder / "apps" / (id + ".png")), std::make_pair(size, size))
        << folder;
  }
  const std::string entry = ReadFile(shared / "applications" / (id + ".desktop"));
  EXPECT_NE(entry.find("Categories=Game;ArcadeGame;"), std::string::npos);
  // The closing newline makes the whole value match; a longer icon name that merely begins with
  // the id would not.
  EXPECT_NE(entry.find("Icon=" + id + "\n"), std::string::npos);
  EXPECT_NE(ReadFile(shared / "metainfo" / (id + ".metainfo.xml")).find("<id>" + id + "</id>"), std::string::npos);
}

TEST_F(InstallE2E, DesktopEntryAndMetainfoPassTheirValidators) {
  const fs::path shared = prefix / "share";
  const fs::path log = dir->Path() / "validate.log";
  EXPECT_EQ(Shell("desktop-file-validate " + Quote(shared / "applications" / (id + ".desktop")) + " > " + Quote(log) +
                  " 2>&1"),
            0)
      << ReadFile(log);
  // Without --no-net the validator would try to reach the addresses in the metainfo, and the
  // result would hang on the network. The log is overwritten, so a failure shows this validator's
  // output alone.
  EXPECT_EQ(Shell("appstreamcli validate --no-net " + Quote(shared / "metainfo" / (id + ".metainfo.xml")) + " > " +
                  Quote(log) + " 2>&1"),
            0)
      << ReadFile(log);
}

// AppStream takes screenshots only as web addresses; each names a picture in
// docs/screenshots that the release publishes there, and one is the default.
TEST_F(InstallE2E, MetainfoScreenshotsAreTheReleasedPictures) {
  const std::string meta = ReadFile(prefix / "share/metainfo" / (id + ".metainfo.xml"));
  // The pictures are looked up in the source tree, beside the content folder, not in the installed
  // prefix.
  const fs::path pictures = fs::path(STAMPEDE_SOURCE_CONTENT_DIR).parent_path() / "docs/screenshots";
  const std::regex image("<image>https://stoplightstampede\\.org/screenshots/([^<]+)</image>");
  std::vector<std::string> names;
  for (auto it = std::sregex_iterator(meta.begin(), meta.end(), image); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1]);
  // With no names the loop below would check nothing and pass.
  ASSERT_FALSE(names.empty()) << meta;
  for (const std::string& name : names) EXPECT_TRUE(fs::is_regular_file(pictures / name)) << name;
  EXPECT_NE(meta.find("<screenshot type=\"default\">"), std::string::npos);
  EXPECT_NE(meta.find("<url type=\"homepage\">https://stoplightstampede.org</url>"), std::string::npos);
}

TEST_F(InstallE2E, InstalledProgramPlaysALevelFromAnotherFolder) {
  // The relative data folder and summary path in the command resolve here after the cd, while the
  // log's path is absolute.
  const fs::path elsewhere = dir->Path() / "elsewhere";
  fs::create_directories(elsewhere);
  const fs::path log = dir->Path() / "run.log";
  // Started by its path from an unrelated folder; it must find its content beside itself.
  const int code =
      Shell("cd " + Quote(elsewhere) + " && " + Quote(prefix / "bin" / "stampede") +
            " --headless --autoplay win --seed 2 --data-dir data --summary s.json > " + Quote(log) + " 2>&1");
  ASSERT_EQ(code, 0) << ReadFile(log);
  const auto summary = nlohmann::json::parse(ReadFile(elsewhere / "s.json"));
  EXPECT_EQ(summary["result"], "win");
  EXPECT_TRUE(fs::is_regular_file(elsewhere / "data" / "GameSettingsSave.xml"));
  // Its log lies in its data folder and names that folder first.
  const std::string logText = ReadFile(elsewhere / "data" / "stampede.log");
  // The program was given the relative name "data", yet its log must show the full path.
  EXPECT_NE(logText.find("data folder " + (elsewhere / "data").string()), std::string::npos) << logText;
  // The generated sounds were found too: no clip is reported missing.
  EXPECT_EQ(ReadFile(log).find("is not exist"), std::string::npos) << ReadFile(log);
}

}  // namespace
