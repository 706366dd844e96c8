// A player's play, a watched best run and the play after it in one process, as the
// windowed program runs them: the player's analytics queue holds both plays, and the
// playback's events stay in its scratch copy of the data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/app/Program.h"
#include "game/replay/Replay.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The queue's events by session, in order; the queue's first line is its header.
std::map<std::int64_t, std::vector<std::string>> QueuedBySession(const fs::path& file) {
  std::map<std::int64_t, std::vector<std::string>> sessions;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const json event = json::parse(line);
    if (event.contains("event_type")) sessions[event["session_id"]].push_back(event["event_type"]);
  }
  return sessions;
}

int Count(const std::vector<std::string>& names, const std::string& name) {
  return static_cast<int>(std::count(names.begin(), names.end(), name));
}

bool RunAndCheck() {
  bool ok = true;
  auto check = [&ok](bool condition, const std::string& what) {
    if (!condition) std::cerr << "failed: " << what << "\n";
    ok = ok && condition;
  };
  testing_support::TempDir dir;
  const fs::path data = dir.Path() / "data";
  Options play;
  play.headless = true;
  play.autoplay = "win";
  play.seed = 4;
  play.dataDir = data.string();
  check(Program(play).Run() == 0, "the first play");
  const fs::path best = BestRunFile(data, 1);
  check(fs::is_regular_file(best), "the first play's win kept as the best run");
  if (!ok) return false;

  Options watch;
  watch.headless = true;
  watch.dataDir = data.string();
  watch.replayFile = best.string();
  check(Program(watch).Run() == 0, "the best run watched");
  check(Program(play).Run() == 0, "the play after watching");

  const auto player = QueuedBySession(data / "analytics_queue.jsonl");
  const auto playback = QueuedBySession(data / "replay-playback" / "analytics_queue.jsonl");
  check(player.size() == 2, "two plays in the player's queue, not " + std::to_string(player.size()));
  for (const auto& [session, names] : player) {
    check(Count(names, "session_start") == 1, "each play starts its session");
    check(Count(names, "level_started") == 1 && Count(names, "level_completed") == 1, "each play's level");
    check(!playback.contains(session), "a session of the playback in the player's queue");
  }
  check(playback.size() == 1, "the playback logged in its scratch folder");
  for (const auto& [session, names] : playback)
    check(Count(names, "level_started") == 1 && Count(names, "level_completed") == 1, "the playback's level");
  return ok;
}

TEST(WatchBestRunIntegration, ThePlayersQueueHoldsThePlaysBeforeAndAfterWatchingAndNoneOfThePlayback) {
  // The shared analytics client is the process's: the three runs get a process of their own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(RunAndCheck() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace
