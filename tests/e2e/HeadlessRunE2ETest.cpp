// Whole runs of the real program, headless: the summary, the bot's wins and losses,
// the save file it leaves, the content check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <nlohmann/json.hpp>

#include "tests/support/EngineFixture.h"

namespace {

using nlohmann::json;

// Starts the real binary through the shell, headless, and judges it by its exit code, the JSON
// summary and the save file it leaves. A test calls Run first and asserts the code, then reads the
// results back with Summary or SaveFile; parsing a summary that was not written would throw. gtest
// builds a new fixture for each test, so dir is a fresh folder and no coins or level number carry
// over from one test to the next.
class HeadlessRunE2E : public ::testing::Test {
 protected:
  // Runs the program with `arguments` and the test's own data folder; the exit code.
  int Run(const std::string& arguments) {
    // The paths are quoted against spaces, while the arguments go in bare so that the shell splits
    // them into words. A second Run in the same test overwrites log.txt.
    const std::string command = std::string("'") + STAMPEDE_BINARY + "' " + arguments + " --data-dir '" +
                                (dir.Path() / "data").string() + "' > '" + (dir.Path() / "log.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code: exit code 2 arrives as 512 on Linux.
    // Without a normal exit the result is -1, which matches no expected code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  json Summary() {
    std::ifstream in(dir.Path() / "s.json");
    return json::parse(in);
  }
  // Starts with a space so that it can be appended straight to the other arguments.
  std::string SummaryArg() { return " --summary '" + (dir.Path() / "s.json").string() + "'"; }
  std::string SaveFile() {
    std::ifstream in(dir.Path() / "data" / "GameSettingsSave.xml");
    // A missing file reads as an empty string, not as an error.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  testing_support::TempDir dir;
};

TEST_F(HeadlessRunE2E, AFixedNumberOfFramesWritesACompleteSummary) {
  ASSERT_EQ(Run("--headless --frames 400 --seed 1" + SummaryArg()), 0);
  json s = Summary();
  // Checked with contains because operator[] on this non-const object would quietly add a missing
  // key as null.
  for (const char* key : {"result", "level_number", "level_built", "survivors", "coins_before", "coins_after", "frames",
                          "game_seconds", "real_seconds", "events", "analytics", "levels"})
    EXPECT_TRUE(s.contains(key)) << key;
  EXPECT_EQ(s["frames"], 400);
  EXPECT_EQ(s["result"], "none");
  // The loading screen gave way to the game scene, which built level 1 and its crowd.
  ASSERT_FALSE(s["events"].empty());
  EXPECT_EQ(s["events"][0]["type"], "OnPlayerChange");
  EXPECT_EQ(s["level_built"], 1);
}

TEST_F(HeadlessRunE2E, HoldingThroughRedLosesToTheSnipers) {
  ASSERT_EQ(Run("--headless --autoplay lose --seed 3" + SummaryArg()), 0);
  json s = Summary();
  EXPECT_EQ(s["result"], "lose");
  EXPECT_EQ(s["survivors"], 0);
  // The crowd shrinks to nothing, then the level is lost.
  int last = -1;
  // -1 means no loss seen yet; only the first OnLose sets it.
  int loseAt = -1;
  for (size_t i = 0; i < s["events"].size(); ++i) {
    const json& e = s["events"][i];
    // The key must be spelled as the program writes it: e is const, so operator[] needs an
    // existing key.
    if (e["type"] == "OnPlayerChange") last = e["payload"]["quantyti"];
    if (e["type"] == "OnLose" && loseAt < 0) {
      loseAt = static_cast<int>(i);
      // last starts at -1, so a loss with no crowd event before it fails here too.
      EXPECT_EQ(last, 0) << "OnLose comes after the crowd reached 0";
    }
  }
  ASSERT_GE(loseAt, 0);
  EXPECT_EQ(s["events"][loseAt - 1]["type"], "OnPlayerChange");
  bool failed = false;
  for (const json& a : s["analytics"]) failed |= a["event"] == "level_failed";
  EXPECT_TRUE(failed);
}

TEST_F(HeadlessRunE2E, NeverHoldingLosesByTime) {
  ASSERT_EQ(Run("--headless --autoplay idle --seed 4" + SummaryArg()), 0);
  json s = Summary();
  EXPECT_EQ(s["result"], "lose");
  int losses = 0;
  std::string lastTimer;
  for (const json& e : s["events"]) {
    if (e["type"] == "OnLose") ++losses;
    // Stops following the timer at the first loss, so lastTimer holds the text shown when the
    // level was lost.
    if (e["type"] == "TimerChange" && losses == 0) lastTimer = e["payload"]["timerText"];
  }
  EXPECT_EQ(losses, 1);
  EXPECT_EQ(lastTimer, "00:00") << "the countdown ran out";
  EXPECT_GE(s["game_seconds"].get<double>(), 90.0) << "level 1's time limit";
}

TEST_F(HeadlessRunE2E, ACarefulPlayerWinsAndIsPaidForEverySurvivor) {
  ASSERT_EQ(Run("--headless --autoplay win --level 1 --seed 5" + SummaryArg()), 0);
  json s = Summary();
  ASSERT_EQ(s["result"], "win");
  int survivors = s["survivors"];
  EXPECT_GE(survivors, 1);
  int finish = -1;
  for (size_t i = 0; i < s["events"].size(); ++i) {
    const json& e = s["events"][i];
    if (e["type"] == "Finish") finish = static_cast<int>(i);
    if (e["type"] == "OnWin") {
      // finish is set only by an earlier entry of the list, so a value of 0 or more proves the
      // order.
      EXPECT_GE(finish, 0) << "Finish comes first";
      EXPECT_EQ(e["payload"]["playerValue"], survivors);
    }
  }
  // Compares the difference, not the balance: 7 survivors must add 70 coins.
  EXPECT_EQ(s["coins_after"].get<int>() - s["coins_before"].get<int>(), 10 * survivors);
  // The quit wrote what the run set.
  std::string save = SaveFile();
  // The save holds the whole balance, which equals this reward only because the fresh data folder
  // started without coins.
  EXPECT_NE(save.find("<CoinValue>" + std::to_string(10 * survivors) + "</CoinValue>"), std::string::npos) << save;
  EXPECT_EQ(save.find("LevelNumber"), std::string::npos) << "--level leaves the stored level alone";
}

TEST_F(HeadlessRunE2E, AttemptsInARowGoOnThroughTheResultScreens) {
  ASSERT_EQ(Run("--headless --autoplay win --levels 2 --seed 2" + SummaryArg()), 0);
  json s = Summary();
  // Fatal, because the lines below index both attempts.
  ASSERT_EQ(s["levels"].size(), 2u);
  EXPECT_EQ(s["levels"][0]["result"], "win");
  EXPECT_EQ(s["levels"][0]["level_number"], 1);
  EXPECT_EQ(s["levels"][1]["level_number"], 2) << "the next button advanced the level";
  EXPECT_EQ(s["levels"][1]["coins_before"], s["levels"][0]["coins_after"]);
  // The summary's top-level level number is that of the last attempt.
  EXPECT_EQ(s["level_number"], s["levels"][1]["level_number"]);
  EXPECT_NE(SaveFile().find("<LevelNumber>"), std::string::npos);
}

TEST_F(HeadlessRunE2E, TheShippedContentPassesItsCheck) { EXPECT_EQ(Run("--validate-content"), 0); }

TEST_F(HeadlessRunE2E, BadArgumentsAndMissingScenesFailCleanly) {
  EXPECT_NE(Run("--headless --autoplay sideways --frames 5"), 0);
  EXPECT_NE(Run("--headless --size 720by1280 --frames 5"), 0);
  // The frame limit keeps the run short should the argument be accepted after all. An unknown
  // scene has its own exit code, 2.
  EXPECT_EQ(Run("--headless --scene NoSuchScene --frames 5"), 2);
}

}  // namespace
