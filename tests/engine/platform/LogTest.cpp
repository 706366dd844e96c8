/*
 * Checks where log messages end up: in a file, in a replacement file after a second setup, or in a
 * rotated set of limited size. Log::Setup replaces spdlog's default logger, which the whole
 * process shares, so the tests log through the plain spdlog calls and then read the files back. A
 * separate table covers how the state folder is derived from the environment.
 */
#include "engine/platform/Log.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include "tests/engine/platform/TempFolder.h"
#include "tests/support/CaseNames.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class LogTest : public ::testing::Test {
 protected:
  // The default logger outlives a test, so without this reset one test's level and file would
  // carry over into the next.
  void TearDown() override {
    Log::Setup(spdlog::level::warn);  // the test runner's quiet level
  }
  test::TempFolder _temp;
};

TEST_F(LogTest, WritesInformationAndErrorsToTheFileAndCanBeSetUpAgain) {
  fs::path first = _temp.Path() / "first.log";
  fs::path second = _temp.Path() / "second.log";
  ASSERT_TRUE(Log::Setup(spdlog::level::info, first));
  spdlog::debug("hidden detail");
  spdlog::info("level 3 loaded");
  ASSERT_TRUE(Log::Setup(spdlog::level::info, second));
  spdlog::error("clip missing");
  // The logger is still open and may be holding text in its buffer, so flush before reading. This
  // reaches the second file; the first must already be complete because its logger was replaced.
  spdlog::default_logger()->flush();

  std::string firstText = ReadText(first);
  std::string secondText = ReadText(second);
  EXPECT_NE(firstText.find("[info] level 3 loaded"), std::string::npos) << firstText;
  // Debug lies below the info level given to Setup, so the message is filtered out.
  EXPECT_EQ(firstText.find("hidden detail"), std::string::npos);
  EXPECT_EQ(firstText.find("clip missing"), std::string::npos);
  EXPECT_NE(secondText.find("[error] clip missing"), std::string::npos) << secondText;
  EXPECT_EQ(spdlog::default_logger()->name(), Log::kLoggerName);
}

TEST_F(LogTest, UnopenableFileFallsBackToTheTerminal) {
  // A folder can't be opened for writing as a file, which forces the failure. Setup must then
  // return false yet leave a usable default logger.
  fs::create_directory(_temp.Path() / "a-folder");
  EXPECT_FALSE(Log::Setup(spdlog::level::info, _temp.Path() / "a-folder"));
  EXPECT_NE(spdlog::default_logger(), nullptr);
  spdlog::info("still logging");
}

TEST_F(LogTest, TheFileIsRotatedBySizeAndOnlyTheNewestFilesAreKept) {
  const fs::path file = _temp.Path() / "state" / "game.log";  // the folder is made
  ASSERT_TRUE(Log::Setup(spdlog::level::info, file, 400, 3));
  // The bare messages come to 1910 characters (10 of 31 and 50 of 32), while three files of 400
  // bytes hold 1200. Rotation must therefore happen and the oldest lines must be lost, whatever
  // prefix the log adds.
  for (int i = 0; i < 60; ++i) spdlog::info("line {} of a long enough message", i);
  spdlog::default_logger()->flush();
  EXPECT_TRUE(fs::exists(file));
  EXPECT_TRUE(fs::exists(_temp.Path() / "state" / "game.1.log"));
  EXPECT_TRUE(fs::exists(_temp.Path() / "state" / "game.2.log"));
  // The limit of 3 counts the current file too: game.log, game.1.log and game.2.log.
  EXPECT_FALSE(fs::exists(_temp.Path() / "state" / "game.3.log")) << "three files in all";
  for (const char* name : {"game.log", "game.1.log", "game.2.log"})
    EXPECT_LE(fs::file_size(_temp.Path() / "state" / name), 400u) << name;
  // The newest line is in the current file, the oldest ones are gone.
  EXPECT_NE(ReadText(file).find("line 59 "), std::string::npos);
  EXPECT_EQ(ReadText(_temp.Path() / "state" / "game.2.log").find("line 0 "), std::string::npos);
}

// Null means the variable is unset, "" that it is set but empty. An empty expected path means no
// folder can be derived.
struct StateFolderCase {
  const char* name;
  const char* xdgStateHome;
  const char* home;
  const char* expected;
};

class LogStateFolderTest : public ::testing::TestWithParam<StateFolderCase> {};

TEST_P(LogStateFolderTest, FollowsTheXdgRules) {
  const StateFolderCase& c = GetParam();
  EXPECT_EQ(Log::StateFolder(c.xdgStateHome, c.home), fs::path(c.expected));
}

using testing_support::PrintTo;

// An absolute XDG value wins; a relative, empty or unset one falls back to .local/state under the
// home folder.
INSTANTIATE_TEST_SUITE_P(
    Environments, LogStateFolderTest,
    ::testing::Values(
        StateFolderCase{"XdgStateHome", "/var/state", "/home/ann", "/var/state/stoplight-stampede"},
        StateFolderCase{"HomeWhenUnset", nullptr, "/home/ann", "/home/ann/.local/state/stoplight-stampede"},
        StateFolderCase{"RelativeXdgIsIgnored", "state", "/home/ann", "/home/ann/.local/state/stoplight-stampede"},
        StateFolderCase{"EmptyXdgIsIgnored", "", "/home/ann", "/home/ann/.local/state/stoplight-stampede"},
        StateFolderCase{"NothingKnown", nullptr, nullptr, ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace engine
