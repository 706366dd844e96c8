// The machine failing the game: no display, no sound device, a data folder that is
// read-only, a file or full. Each run of the real program says what happened, plays
// on where it can, and leaves the old save as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/AnalyticsClient.h"
#include "tests/e2e/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

// Bigger than the 512 bytes `ulimit -f 1` lets a file grow to, so a new save of it
// fails part-way through its write.
const std::string kBigSave = "<SaveData>\n  <LevelNumber>4</LevelNumber>\n  <CoinValue>130</CoinValue>\n  <Note>" +
                             std::string(600, 'n') + "</Note>\n</SaveData>\n";
constexpr const char* kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";

class FaultE2E : public ::testing::Test {
 protected:
  fs::path Data() const { return dir.Path() / "data"; }
  fs::path SaveFile() const { return Data() / "GameSettingsSave.xml"; }
  testing_support::TempDir dir;
};

TEST_F(FaultE2E, AWindowedStartWithoutADisplayNamesHeadlessAndFails) {
  const e2e::RunResult run = e2e::RunProgram(dir.Path(), "--frames 5", kNoDisplay);
  EXPECT_EQ(run.exitCode, 4) << run.output;
  EXPECT_NE(run.output.find("run with --headless"), std::string::npos) << run.output;
}

TEST_F(FaultE2E, HeadlessNeedsNoDisplay) {
  const e2e::RunResult run = e2e::RunProgram(dir.Path(), "--headless --autoplay win --seed 1", kNoDisplay);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("result: win"), std::string::npos) << run.output;
}

// OpenAL with no backend at all finds no device: the game plays on without sound.
TEST_F(FaultE2E, NoSoundDevicePlaysOnInSilence) {
  const e2e::RunResult run =
      e2e::RunProgram(dir.Path(), "--frames 120", "env SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=none");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("audio:"), std::string::npos) << run.output;
}

TEST_F(FaultE2E, ADataFolderThatIsAFileCostsTheProgressNotThePlay) {
  e2e::WriteFile(Data(), "not a folder");
  const e2e::RunResult run = e2e::RunProgram(dir.Path(), "--headless --autoplay win --seed 1");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("result: win"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("progress will not be saved"), std::string::npos) << run.output;
  EXPECT_EQ(e2e::ReadFile(Data()), "not a folder");
}

// A full disk: every file may grow to 512 bytes, so the new save fails part-way.
TEST_F(FaultE2E, AFullDiskKeepsTheOldSaveAndSaysSoOnce) {
  e2e::WriteFile(SaveFile(), kBigSave);
  const e2e::RunResult run = e2e::RunProgram(dir.Path(), "--headless --autoplay win --seed 1", "ulimit -f 1;");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("result: win"), std::string::npos) << run.output;
  const size_t first = run.output.find("save: progress is not saved");
  EXPECT_NE(first, std::string::npos) << run.output;
  EXPECT_EQ(first, run.output.rfind("save: progress is not saved")) << "said once\n" << run.output;
  EXPECT_EQ(e2e::ReadFile(SaveFile()), kBigSave);
  for (const auto& entry : fs::directory_iterator(Data()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// An endpoint that refuses every connection: the run plays as ever, and neither its
// log nor its summary shows the analytics key; a plain-http endpoint off this machine
// is refused at start, before any connection.
TEST_F(FaultE2E, AnalyticsEndpointsThatRefuseOrAreUnsafeNeverHoldThePlayNorShowTheKey) {
  const std::string key(engine::AnalyticsSettings::kDefaultApiKey);
  const std::string summary = (dir.Path() / "s.json").string();
  e2e::RunResult run = e2e::RunProgram(
      dir.Path(),
      "--headless --autoplay win --seed 1 --analytics-endpoint http://127.0.0.1:1/batch --summary '" + summary + "'");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("result: win"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(key), std::string::npos) << run.output;
  EXPECT_EQ(e2e::ReadFile(summary).find(key), std::string::npos);
  EXPECT_NE(e2e::ReadFile(Data() / "analytics_queue.jsonl").find("level_completed"), std::string::npos)
      << "what was not sent stays queued for the next run";

  run = e2e::RunProgram(dir.Path(), "--headless --frames 30 --analytics-endpoint http://192.0.2.7/batch");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("refused http://192.0.2.7"), std::string::npos) << run.output;
}

// Whether `user` (a command prefix) may search the folder and read every file named,
// all the way down from the root.
bool Reaches(const std::string& user, const std::vector<fs::path>& places) {
  std::string tests;
  for (const fs::path& place : places) tests += " -a -r '" + place.string() + "'";
  return std::system((user + " test -e /" + tests + " 2>/dev/null").c_str()) == 0;
}

// Root writes into read-only folders, so as root the run drops to an ordinary user,
// who must reach the program and what it reads: a build below a private folder (a
// clone in a root `mktemp -d`) is installed into the test's folder and run from there.
TEST_F(FaultE2E, AReadOnlyDataFolderKeepsTheOldSaveAndPlaysOn) {
  e2e::WriteFile(SaveFile(), kBigSave);
  const fs::path out = dir.Path() / "out";
  fs::create_directories(out);
  fs::permissions(dir.Path(), fs::perms(0755));
  fs::permissions(out, fs::perms(0777));
  std::string asUser;
  fs::path program = STAMPEDE_BINARY;
  if (::geteuid() == 0) {
    asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/";
    if (!Reaches(asUser, {dir.Path() / "out"}))
      GTEST_SKIP() << "user 65534 cannot reach " << dir.Path() << ", below the temporary folder; set TMPDIR to one "
                   << "every user can enter to run this test as root";
    if (!Reaches(asUser, {program, fs::path(STAMPEDE_SOURCE_CONTENT_DIR) / "Scenes/build.json",
                          fs::path(STAMPEDE_BUILD_CONTENT_DIR) / "Audio", STAMPEDE_FONT_PATH})) {
      const fs::path prefix = dir.Path() / "prefix";
      const std::string install = std::string("'") + STAMPEDE_CMAKE + "' --install '" + STAMPEDE_BUILD_DIR +
                                  "' --prefix '" + prefix.string() + "' > '" + (dir.Path() / "install.log").string() +
                                  "' 2>&1";
      ASSERT_EQ(std::system(install.c_str()), 0) << e2e::ReadFile(dir.Path() / "install.log");
      program = prefix / "bin/stampede";
      ASSERT_TRUE(Reaches(asUser, {program, prefix / "share/stoplight-stampede/content/Scenes/build.json"}))
          << "the installed program is out of that user's reach too";
    }
  }
  fs::permissions(Data(), fs::perms(0555));
  const e2e::RunResult run =
      e2e::RunProgram(dir.Path(), "--headless --autoplay win --seed 1 --summary '" + (out / "s.json").string() + "'",
                      asUser, 120, program);
  fs::permissions(Data(), fs::perms(0755));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("result: win at level 4"), std::string::npos) << "the old save was read\n" << run.output;
  EXPECT_NE(run.output.find("does not take new files; progress will not be saved"), std::string::npos) << run.output;
  EXPECT_EQ(e2e::ReadFile(SaveFile()), kBigSave);
}

}  // namespace
