#include "engine/platform/Log.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include "tests/engine/platform/TempFolder.h"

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
  void TearDown() override {
    Log::Setup(spdlog::level::warn); // the test runner's quiet level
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
  fs::create_directory(_temp.Path() / "a-folder");
  EXPECT_FALSE(Log::Setup(spdlog::level::info, _temp.Path() / "a-folder"));
  EXPECT_NE(spdlog::default_logger(), nullptr);
  spdlog::info("still logging");
}

} // namespace
} // namespace engine
