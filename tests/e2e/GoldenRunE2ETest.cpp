// Golden runs: the win bot plays every authored level, and the summary of each run
// (everything but the wall-clock time) must match the digest kept in tests/golden/.
// A change meant to keep behaviour leaves them all equal; a change meant to alter play
// regenerates them with tools/golden/update.sh. The same runs guard the content: the
// win bot wins every level, and the lose bot (which holds on red) loses every level.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <nlohmann/json.hpp>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// One seed a level, turning through four, so thirty levels stay a few minutes of CPU.
std::vector<int> Seeds(int level) { return {1 + (level - 1) % 4}; }

fs::path GoldenFile(int level) { return fs::path(STAMPEDE_GOLDEN_DIR) / ("level_" + std::to_string(level) + ".txt"); }

// The authored levels are the data assets Level_1, Level_2, ... without a gap.
int AuthoredLevels() {
  int n = 0;
  while (
      fs::exists(fs::path(STAMPEDE_SOURCE_CONTENT_DIR) / "StaticData" / ("Level_" + std::to_string(n + 1) + ".json")))
    ++n;
  return n;
}

// FNV-1a, 64 bits: stable on every machine, unlike std::hash.
uint64_t Digest(const std::string& text) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// One line per run: what a reader wants to see when a run drifts, then the digest of
// the whole summary (events and analytics included).
std::string RunLine(int seed, json summary) {
  summary.erase("real_seconds");
  char digest[17];
  std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(Digest(summary.dump())));
  std::ostringstream line;
  line << "seed " << seed << " result " << summary["result"].get<std::string>() << " survivors "
       << summary["survivors"].get<int>() << " frames " << summary["frames"].get<int64_t>() << " events "
       << summary["events"].size() << " digest " << digest;
  return line.str();
}

std::vector<std::string> ReadLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

// Plays `level` headless with the bot `mode` and returns the run's summary.
json BotRun(const std::string& mode, int level, int seed, const testing_support::TempDir& dir) {
  const std::string tag = mode + std::to_string(seed);
  const fs::path data = dir.Path() / ("data-" + tag);
  const fs::path summary = dir.Path() / ("s-" + tag + ".json");
  const std::string command = std::string("'") + STAMPEDE_BINARY + "' --headless --autoplay " + mode + " --seed " +
                              std::to_string(seed) + " --level " + std::to_string(level) + " --data-dir '" +
                              data.string() + "' --summary '" + summary.string() + "' > '" +
                              (dir.Path() / "log.txt").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << mode << " bot, level " << level << " seed " << seed;
  std::ifstream in(summary);
  return json::parse(in, nullptr, false);
}

class GoldenRunE2E : public ::testing::TestWithParam<int> {};

TEST_P(GoldenRunE2E, WinBotRunsWinAndMatchTheirDigests) {
  const int level = GetParam();
  testing_support::TempDir dir;
  std::vector<std::string> lines;
  for (int seed : Seeds(level)) {
    json summary = BotRun("win", level, seed, dir);
    ASSERT_TRUE(summary.is_object()) << "level " << level << " seed " << seed << ": no summary";
    EXPECT_EQ(summary["result"], "win") << "the careful bot wins level " << level << " (seed " << seed << ")";
    lines.push_back(RunLine(seed, summary));
  }
  if (std::getenv("STAMPEDE_GOLDEN_UPDATE")) {
    std::ofstream out(GoldenFile(level), std::ios::trunc);
    out << "# headless --autoplay win --level " << level << "; regenerate with tools/golden/update.sh\n";
    for (const std::string& line : lines) out << line << '\n';
    ASSERT_TRUE(out.good()) << GoldenFile(level);
    return;
  }
  const std::vector<std::string> expected = ReadLines(GoldenFile(level));
  ASSERT_EQ(expected.size(), lines.size()) << GoldenFile(level) << " is missing or short; run tools/golden/update.sh";
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "level " << level;
}

TEST_P(GoldenRunE2E, LoseBotLoses) {
  const int level = GetParam();
  testing_support::TempDir dir;
  for (int seed : Seeds(level)) {
    json summary = BotRun("lose", level, seed, dir);
    ASSERT_TRUE(summary.is_object()) << "level " << level << " seed " << seed << ": no summary";
    EXPECT_EQ(summary["result"], "lose") << "holding through red loses level " << level << " (seed " << seed << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, GoldenRunE2E, ::testing::Range(1, AuthoredLevels() + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Level" + std::to_string(info.param);
                         });

// Every authored level has its golden file, and no file is left for a level that is gone.
TEST(GoldenFilesE2E, OneFilePerAuthoredLevel) {
  const int levels = AuthoredLevels();
  ASSERT_GT(levels, 0);
  for (int level = 1; level <= levels; ++level) EXPECT_TRUE(fs::exists(GoldenFile(level))) << GoldenFile(level);
  EXPECT_FALSE(fs::exists(GoldenFile(levels + 1))) << "a golden file for a level that is not authored";
}

}  // namespace
