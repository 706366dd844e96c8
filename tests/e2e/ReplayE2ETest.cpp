// Recorded runs of the real program played back headless: the same run, the same
// summary; replays of other content, damaged ones, and the best run kept per level.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <nlohmann/json.hpp>

#include "tests/support/TempDir.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

class ReplayE2E : public ::testing::Test {
 protected:
  // Runs the program with its own data folder `data`; the exit code. The output goes to log.txt.
  int Run(const std::string& arguments, const std::string& data = "data") {
    const std::string command = std::string("'") + STAMPEDE_BINARY + "' " + arguments + " --data-dir '" +
                                (dir.Path() / data).string() + "' > '" + (dir.Path() / "log.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string P(const std::string& name) { return std::string("'").append((dir.Path() / name).string()).append("'"); }
  json Summary(const std::string& name) {
    std::ifstream in(dir.Path() / name);
    json s = json::parse(in);
    s.erase("real_seconds");  // the one figure a playback does not repeat
    return s;
  }
  std::string Log() {
    std::ifstream in(dir.Path() / "log.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  testing_support::TempDir dir;
};

TEST_F(ReplayE2E, ABotsWinPlayedBackGivesTheSameSummary) {
  ASSERT_EQ(Run("--headless --autoplay win --seed 5 --record " + P("win.replay") + " --summary " + P("a.json")), 0)
      << Log();
  const json recorded = Summary("a.json");
  ASSERT_EQ(recorded["result"], "win");
  // A typical level fits in a few kilobytes.
  EXPECT_LT(fs::file_size(dir.Path() / "win.replay"), 20u * 1024u);

  // Another data folder and another seed on the command line: the replay brings its own.
  ASSERT_EQ(Run("--headless --seed 99 --replay " + P("win.replay") + " --summary " + P("b.json"), "other"), 0) << Log();
  EXPECT_EQ(Summary("b.json"), recorded);
  // Watching left the player's own progress alone.
  EXPECT_FALSE(fs::exists(dir.Path() / "other" / "GameSettingsSave.xml"));
}

TEST_F(ReplayE2E, SeveralAttemptsAndALossReplayAlike) {
  ASSERT_EQ(
      Run("--headless --autoplay lose --levels 2 --seed 2 --record " + P("lose.replay") + " --summary " + P("a.json")),
      0)
      << Log();
  ASSERT_EQ(Run("--headless --replay " + P("lose.replay") + " --summary " + P("b.json"), "other"), 0) << Log();
  const json a = Summary("a.json");
  EXPECT_EQ(a["levels"].size(), 2u);
  EXPECT_EQ(Summary("b.json"), a);
}

TEST_F(ReplayE2E, TheBestWinOfALevelIsKeptAndPlaysBackAsThatWin) {
  ASSERT_EQ(Run("--headless --autoplay win --levels 2 --seed 7 --summary " + P("a.json")), 0) << Log();
  const json a = Summary("a.json");
  ASSERT_EQ(a["levels"][1]["result"], "win");
  const fs::path best = dir.Path() / "data" / "replays" / "level-2.replay";
  ASSERT_TRUE(fs::exists(best));
  EXPECT_TRUE(fs::exists(dir.Path() / "data" / "replays" / "level-1.replay"));

  // The second attempt alone, from its own level load: the same level, the same crowd home.
  ASSERT_EQ(Run("--headless --replay '" + best.string() + "' --summary " + P("b.json"), "other"), 0) << Log();
  const json b = Summary("b.json");
  EXPECT_EQ(b["result"], "win");
  EXPECT_EQ(b["level_number"], a["levels"][1]["level_number"]);
  EXPECT_EQ(b["level_built"], a["levels"][1]["level_built"]);
  EXPECT_EQ(b["survivors"], a["levels"][1]["survivors"]);
  EXPECT_EQ(b["levels"][0]["frames"], a["levels"][1]["frames"]);
}

TEST_F(ReplayE2E, ReplaysOfOtherContentOrDamagedOnesAreRefusedWithAReason) {
  ASSERT_EQ(Run("--headless --autoplay win --seed 5 --frames 300 --record " + P("r.replay")), 0) << Log();

  // Other content: a copy of the content folder with one file changed.
  const fs::path content = dir.Path() / "content";
  fs::copy(STAMPEDE_SOURCE_CONTENT_DIR, content, fs::copy_options::recursive);
  std::ofstream(content / "StaticData" / "Extra.json") << "{}";
  EXPECT_EQ(Run("--headless --content '" + content.string() + "' --replay " + P("r.replay")), 2);
  EXPECT_NE(Log().find("other content"), std::string::npos) << Log();

  // One byte flipped in the middle.
  std::string bytes;
  {
    std::ifstream in(dir.Path() / "r.replay", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  bytes[bytes.size() / 2] ^= 0x10;
  std::ofstream(dir.Path() / "bad.replay", std::ios::binary) << bytes;
  EXPECT_EQ(Run("--headless --replay " + P("bad.replay")), 2);
  EXPECT_NE(Log().find("damaged"), std::string::npos) << Log();

  std::ofstream(dir.Path() / "text.replay") << "hello";
  EXPECT_EQ(Run("--headless --replay " + P("text.replay")), 2);
  EXPECT_NE(Log().find("not a replay file"), std::string::npos) << Log();
}

}  // namespace
