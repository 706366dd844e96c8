// Progress reaches the disk when it is made, not only when the game quits: a game
// killed outright after a win comes back with the win's coins and the next level.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "tests/support/TempDir.h"

namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The integer stored under `key` in the save file's text, or -1.
int Stored(const std::string& save, const std::string& key) {
  const std::string open = "<" + key + ">";
  const size_t at = save.find(open);
  return at == std::string::npos ? -1 : std::atoi(save.c_str() + at + open.size());
}

TEST(ProgressE2E, AKillAfterTheFirstWinKeepsItsCoinsAndTheNextLevel) {
  testing_support::TempDir dir;
  const std::filesystem::path data = dir.Path() / "data";
  const std::filesystem::path saveFile = data / "GameSettingsSave.xml";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string dataArg = data.string();
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execl(STAMPEDE_BINARY, STAMPEDE_BINARY, "--headless", "--autoplay", "win", "--levels", "5", "--seed", "1",
          "--data-dir", dataArg.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Wait for the bot to win level 1 and go on to level 2, then pull the plug.
  bool exited = false;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(child, &status, WNOHANG) == child) {
      exited = true;
      break;
    }
    if (Stored(ReadAll(saveFile), "LevelNumber") == 2) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!exited) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  ASSERT_FALSE(exited) << "the run ended before its progress reached the save file";
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::string save = ReadAll(saveFile);
  EXPECT_EQ(Stored(save, "LevelNumber"), 2) << save;
  EXPECT_GT(Stored(save, "CoinValue"), 0) << "the win's reward was written with it: " << save;
}

// A level number past the authored levels plays as a stored one would: a random
// earlier level is built, and the summary tells both numbers.
TEST(ProgressE2E, ALevelPastTheAuthoredOnesBuildsAnEarlierOne) {
  testing_support::TempDir dir;
  const std::string command = std::string("'") + STAMPEDE_BINARY + "' --headless --autoplay win --level 1000 --seed 3" +
                              " --data-dir '" + (dir.Path() / "data").string() + "' --summary '" +
                              (dir.Path() / "s.json").string() + "' > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(dir.Path() / "s.json");
  const nlohmann::json s = nlohmann::json::parse(in);
  EXPECT_EQ(s["level_number"], 1000);
  EXPECT_GE(s["level_built"].get<int>(), 1);
  EXPECT_LT(s["level_built"].get<int>(), 1000);
  EXPECT_EQ(s["result"], "win");
  EXPECT_EQ(ReadAll(dir.Path() / "data" / "GameSettingsSave.xml").find("LevelNumber"), std::string::npos)
      << "the stored level number is left alone";
}

}  // namespace
