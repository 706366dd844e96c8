/*
 * Tests the log setup against real files: level filtering, switching files, rotation by size, and
 * the refusal to write through symlinks or pipes. Setup replaces spdlog's process-wide default
 * logger, so the tests log through spdlog's free functions and then read the files back. Since
 * that logger outlives a test, the fixture sets it up again without a file after each one.
 */
#include "engine/platform/Log.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include "tests/engine/platform/TempFolder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, so a check that some text is absent passes for it too.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class LogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // This runs before _temp is destroyed, so logging moves off the temporary file before its
    // folder is removed.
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
  // Only the current logger is flushed, so the first file must have received its lines by the time
  // the second Setup returned or soon after, without help from the test.
  spdlog::default_logger()->flush();

  std::string firstText = ReadText(first);
  std::string secondText = ReadText(second);
  EXPECT_NE(firstText.find("[info] level 3 loaded"), std::string::npos) << firstText;
  EXPECT_EQ(firstText.find("hidden detail"), std::string::npos);
  EXPECT_EQ(firstText.find("clip missing"), std::string::npos);
  EXPECT_NE(secondText.find("[error] clip missing"), std::string::npos) << secondText;
  EXPECT_EQ(spdlog::default_logger()->name(), Log::kLoggerName);
}

TEST_F(LogTest, UnopenableFileFallsBackToTheTerminal) {
  // A folder cannot be opened for writing even by root, whom a mere permission bit would not stop.
  fs::create_directory(_temp.Path() / "a-folder");
  EXPECT_FALSE(Log::Setup(spdlog::level::info, _temp.Path() / "a-folder"));
  EXPECT_NE(spdlog::default_logger(), nullptr);
  spdlog::info("still logging");
}

TEST_F(LogTest, TheFileIsRotatedBySizeAndOnlyTheNewestFilesAreKept) {
  const fs::path file = _temp.Path() / "state" / "game.log";  // the folder is made
  // The 400 is the size limit of one file in bytes, and the 3 counts the files in all, the current
  // one included.
  ASSERT_TRUE(Log::Setup(spdlog::level::info, file, 400, 3));
  // The messages alone come to 1910 bytes, more than the 1200 that three files may hold, so the
  // oldest lines have to go.
  for (int i = 0; i < 60; ++i) spdlog::info("line {} of a long enough message", i);
  spdlog::default_logger()->flush();
  EXPECT_TRUE(fs::exists(file));
  EXPECT_TRUE(fs::exists(_temp.Path() / "state" / "game.1.log"));
  EXPECT_TRUE(fs::exists(_temp.Path() / "state" / "game.2.log"));
  EXPECT_FALSE(fs::exists(_temp.Path() / "state" / "game.3.log")) << "three files in all";
  for (const char* name : {"game.log", "game.1.log", "game.2.log"})
    EXPECT_LE(fs::file_size(_temp.Path() / "state" / name), 400u) << name;
  // The newest line is in the current file, the oldest ones are gone.
  EXPECT_NE(ReadText(file).find("line 59 "), std::string::npos);
  EXPECT_EQ(ReadText(_temp.Path() / "state" / "game.2.log").find("line 0 "), std::string::npos);
}

// Whatever sits in the log's place, a file elsewhere it points to is never written.
TEST_F(LogTest, ASymlinkOrPipeInTheLogsPlaceIsRefusedNotFollowed) {
  const fs::path victim = _temp.Path() / "victim.txt";
  std::ofstream(victim) << "keep me";
  const fs::path link = _temp.Path() / "link.log";
  fs::create_symlink(victim, link);
  const fs::path pipe = _temp.Path() / "pipe.log";
  // A plain open of a pipe for writing blocks until a reader appears, so Setup has to turn it away
  // without waiting.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const fs::path dangling = _temp.Path() / "dangling.log";  // would create its target
  fs::create_symlink(_temp.Path() / "made-through-the-link", dangling);

  for (const fs::path& file : {link, pipe, dangling}) {
    EXPECT_FALSE(Log::Setup(spdlog::level::info, file)) << file;  // a pipe does not hang it
    spdlog::info("a line for the terminal only");
  }
  EXPECT_EQ(ReadText(victim), "keep me");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_FALSE(fs::exists(_temp.Path() / "made-through-the-link"));
}

TEST_F(LogTest, RotationReplacesSymlinksPlantedBesideTheLogInsteadOfWritingThroughThem) {
  const fs::path victim = _temp.Path() / "victim.txt";
  std::ofstream(victim) << "keep me";
  const fs::path file = _temp.Path() / "game.log";
  ASSERT_TRUE(Log::Setup(spdlog::level::info, file, 300, 3));
  spdlog::info("the first file");
  // Planted while the game runs: at both older names, then at the log's own name.
  fs::create_symlink(victim, _temp.Path() / "game.1.log");
  fs::create_symlink(victim, _temp.Path() / "game.2.log");
  for (int i = 0; i < 4; ++i) spdlog::info("line {} of a long enough message", i);  // one rotation
  // The first log now sits where the link was: the entry is no symlink and holds the line written
  // before the planting.
  EXPECT_FALSE(fs::is_symlink(_temp.Path() / "game.1.log"));
  EXPECT_NE(ReadText(_temp.Path() / "game.1.log").find("the first file"), std::string::npos);

  fs::remove(file);
  // A removed file can still be written through a descriptor that is already open, so the link
  // only matters once the logger goes by name again, at a rotation.
  fs::create_symlink(victim, file);
  for (int i = 0; i < 8; ++i) spdlog::info("line {} after the swap", i);
  // symlink_status looks at the entry itself; a check that follows links would report on the
  // victim and pass wrongly.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << "the link was moved away, a new file made";
  EXPECT_EQ(ReadText(victim), "keep me");
}

}  // namespace
}  // namespace engine
