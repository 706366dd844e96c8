// A child process saves in a loop, each save a new generation written into every
// value; the test kills it with SIGKILL at random moments and reads what is on disk.
// Every time the file must load and hold one whole generation, never a mix of two and
// never the defaults, and no generation may go backwards. STAMPEDE_KILLS sets the
// number of kills (60 by default; docs/RELIABILITY.md records a run of 500).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "game/save/SaveManager.h"
#include "game/save/XmlSaveImplementation.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

int Kills() {
  const char* text = std::getenv("STAMPEDE_KILLS");
  return text ? std::max(1, std::atoi(text)) : 60;
}

// Forks `writer` (which never returns) and kills it after a random pause that lands
// anywhere in its loop of writes.
void KillMidWrite(const std::function<void()>& writer, std::mt19937& random) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    spdlog::set_level(spdlog::level::off);
    writer();
    ::_exit(0);
  }
  std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(2000, 25000)(random)));
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
}

TEST(SaveKillIntegration, EveryKillLeavesOneWholeGenerationOfTheSave) {
  testing_support::TempDir folder;
  {
    SaveManager first(std::make_unique<XmlSaveImplementation>(folder.Path()));
    first.SetInt(SaveKey::LevelNumber, 1);
    first.SetInt(SaveKey::CoinValue, 10);
    first.SetBool(SaveKey::SoundState, false);
    ASSERT_TRUE(first.Save());
  }
  std::mt19937 random(17);
  int last = 1;
  int moved = 0;
  for (int kill = 0; kill < Kills(); ++kill) {
    KillMidWrite(
        [&] {
          SaveManager save(std::make_unique<XmlSaveImplementation>(folder.Path()));
          for (int g = save.GetInt(SaveKey::LevelNumber, 1) + 1;; ++g) {
            save.SetInt(SaveKey::LevelNumber, g);
            save.SetInt(SaveKey::CoinValue, g * 10);
            save.SetBool(SaveKey::SoundState, g % 2 == 0);
            save.Save();
          }
        },
        random);
    SaveManager save(std::make_unique<XmlSaveImplementation>(folder.Path()));
    const int level = save.GetInt(SaveKey::LevelNumber, -1);
    ASSERT_GE(level, last) << "kill " << kill << ": progress went back or fell to the defaults";
    ASSERT_EQ(save.GetInt(SaveKey::CoinValue, -1), level * 10) << "kill " << kill << ": a mix of two saves";
    ASSERT_EQ(save.GetBool(SaveKey::SoundState, level % 2 != 0), level % 2 == 0) << "kill " << kill;
    moved += level > last;
    last = level;
  }
  EXPECT_GT(moved, 0) << "the writer never got a save through";
  for (const auto& entry : fs::directory_iterator(folder.Path()))
    EXPECT_EQ(entry.path().filename(), "GameSettingsSave.xml") << "left behind: " << entry.path();
}

// Two keys written one after the other: each write is the whole file, so what is on
// disk is either both at one generation or the first one step ahead.
TEST(SaveKillIntegration, EveryKillLeavesAWholePreferenceFile) {
  testing_support::TempDir temp;
  const engine::DataFolder folder = *engine::DataFolder::Open(temp.Path());
  {
    engine::PreferenceStore store(folder);
    ASSERT_TRUE(store.SetInt("first", 1));
    ASSERT_TRUE(store.SetInt("second", 1));
  }
  std::mt19937 random(23);
  int last = 1;
  for (int kill = 0; kill < Kills(); ++kill) {
    KillMidWrite(
        [&] {
          engine::PreferenceStore store(folder);
          for (int g = store.GetInt("second", 1) + 1;; ++g) {
            store.SetInt("first", g);
            store.SetInt("second", g);
          }
        },
        random);
    engine::PreferenceStore store(folder);
    const int first = store.GetInt("first", -1);
    const int second = store.GetInt("second", -1);
    ASSERT_GE(second, last) << "kill " << kill << ": went back or fell to the defaults";
    ASSERT_TRUE(first == second || first == second + 1) << "kill " << kill << ": " << first << " / " << second;
    last = second;
  }
  for (const auto& entry : fs::directory_iterator(temp.Path()))
    EXPECT_EQ(entry.path().filename(), "preferences.json") << "left behind: " << entry.path();
}

}  // namespace
