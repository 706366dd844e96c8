// The program's --screenshot through the real binary with the offscreen driver: a
// window, the render system, the frame loop, the PNG.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include <sys/wait.h>
#include <nlohmann/json.hpp>

#include "tests/support/EngineFixture.h"

namespace {

// The driver is set in this process's environment, which the child inherits, so the program opens
// its window without a display. Gives the exit code, or -1 if the shell did not exit normally.
int RunProgram(const std::string& arguments) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const std::string command = std::string("'") + STAMPEDE_BINARY + "' " + arguments + " > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ProgramScreenshotRender, WritesThePictureOfTheAskedFrameAndExits) {
  testing_support::TempDir dir;
  const auto shot = dir.Path() / "frame.png";
  ASSERT_EQ(RunProgram("--scene RenderCheck --screenshot '" + shot.string() + "' --at-frame 3 --data-dir '" +
                       dir.Path().string() + "'"),
            0);
  int width = 0, height = 0, channels = 0;
  // Asking for 3 channels makes stb deliver RGB whatever the file holds, which the 3 * i offsets
  // below rely on; `channels` still reports the file's own count. The buffer belongs to stb and
  // must go back through stbi_image_free.
  std::unique_ptr<unsigned char, void (*)(void*)> pixels(stbi_load(shot.c_str(), &width, &height, &channels, 3),
                                                         stbi_image_free);
  ASSERT_TRUE(pixels) << "a readable PNG";
  EXPECT_EQ(width, 540) << "portrait 9:16 by default";
  EXPECT_EQ(height, 960);
  std::set<int> colours;
  int teal = 0;
  // Every seventh pixel gives 74058 samples of the 518400. As 540 leaves a remainder of 1 when
  // divided by 7, the sampled columns shift by one each row instead of forming vertical stripes.
  for (int i = 0; i < width * height; i += 7) {
    const unsigned char* p = pixels.get() + 3 * i;
    // Packs red, green and blue into one integer, so the set counts distinct colours.
    colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
    // Teal means green and blue both exceed red by more than 60: (40, 150, 160) counts, a pale
    // grey (200, 210, 220) does not. The sums are done in int, so they cannot wrap at 255.
    teal += (p[1] > p[0] + 60 && p[2] > p[0] + 60) ? 1 : 0;
  }
  EXPECT_GT(colours.size(), 200u) << "neither empty nor uniform";
  // 500 samples stand for about 3500 pixels, under one percent of the picture.
  EXPECT_GT(teal, 500) << "the crowd is in view";
}

TEST(ProgramScreenshotRender, SizeOpensTheWindowAtThatSize) {
  testing_support::TempDir dir;
  const auto shot = dir.Path() / "frame.png";
  ASSERT_EQ(RunProgram("--scene RenderCheck --size 360x800 --screenshot '" + shot.string() +
                       "' --at-frame 2 --data-dir '" + dir.Path().string() + "'"),
            0);
  int width = 0, height = 0, channels = 0;
  // Reads only the image's header; the size is all this test needs.
  ASSERT_TRUE(stbi_info(shot.c_str(), &width, &height, &channels));
  EXPECT_EQ(width, 360);
  EXPECT_EQ(height, 800);
}

TEST(ProgramScreenshotRender, AWindowedSummaryGivesTheDrawnFramesBesideTheTicks) {
  testing_support::TempDir dir;
  const auto summary = dir.Path() / "s.json";
  ASSERT_EQ(RunProgram("--frames 40 --summary '" + summary.string() + "' --data-dir '" + dir.Path().string() + "'"), 0);
  std::ifstream in(summary);
  const nlohmann::json s = nlohmann::json::parse(in);
  EXPECT_EQ(s["frames"], 40);
  ASSERT_TRUE(s.contains("drawn_frames"));
  // One to four ticks a drawn frame.
  EXPECT_LE(s["drawn_frames"].get<int>(), 40);
  // 40 ticks at four to a drawn frame make 10 drawn frames, the fewest allowed; at one each they
  // make 40.
  EXPECT_GE(s["drawn_frames"].get<int>(), 10);
}

// A player's windowed run, with no folder named anywhere: the save, the log and the GL
// driver's shader cache all land in the default data folder, and nothing else in the
// home folder is touched.
TEST(ProgramScreenshotRender, AWindowedRunWritesOnlyInItsDataFolder) {
  namespace fs = std::filesystem;
  testing_support::TempDir dir;
  const fs::path home = dir.Path() / "home";
  fs::create_directories(home);
  // Each variable dropped here could send files or the shader cache somewhere other than the
  // default under HOME, or switch the cache off. The command is built by hand because RunProgram
  // has no room for anything before the program.
  const std::string command =
      "env -u MESA_SHADER_CACHE_DIR -u MESA_GLSL_CACHE_DIR -u MESA_SHADER_CACHE_DISABLE -u XDG_DATA_HOME "
      "-u XDG_STATE_HOME -u XDG_CACHE_HOME -u XDG_CONFIG_HOME HOME='" +
      home.string() + "' SDL_VIDEODRIVER=offscreen '" + STAMPEDE_BINARY + "' --frames 20 --nosound > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // With XDG_DATA_HOME unset, the standard data location is .local/share under HOME.
  const fs::path data = home / ".local" / "share" / "stoplight-stampede";
  EXPECT_TRUE(fs::is_regular_file(data / "GameSettingsSave.xml"));
  EXPECT_TRUE(fs::is_regular_file(data / "stampede.log"));
  EXPECT_TRUE(fs::is_directory(data / "shader-cache")) << "the driver's cache follows the data folder";
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home)) {
    const fs::path relative = fs::relative(entry.path(), home);
    // The walk also visits folders, and these two parents must exist for the data folder to be
    // there.
    const bool onTheWay = relative == ".local" || relative == ".local/share";
    // A path outside the data folder becomes one that climbs out of it: .cache in the home folder
    // gives ../../../.cache. The data folder itself gives "." and passes.
    EXPECT_TRUE(onTheWay || !fs::relative(entry.path(), data).string().starts_with(".."))
        << "written outside the data folder: " << relative;
  }
}

TEST(ProgramScreenshotRender, RefusesWhatItCannotDeliver) {
  testing_support::TempDir dir;
  const std::string shot = std::string("'").append((dir.Path() / "x.png").string()).append("'");
  const std::string data = " --data-dir '" + (dir.Path() / "data").string() + "'";
  EXPECT_NE(RunProgram("--headless --screenshot " + shot + data), 0) << "no window, no picture";
  // The run ends after 2 frames, so frame 5 never comes and the exit code has to say so.
  EXPECT_NE(RunProgram("--scene RenderCheck --frames 2 --screenshot " + shot + " --at-frame 5" + data), 0);
  EXPECT_NE(RunProgram("--scene RenderCheck --screenshot '" + (dir.Path() / "missing" / "x.png").string() +
                       "' --at-frame 1" + data),
            0)
      << "a picture that could not be written is a failure";
  // The first two refusals both named this file, and neither may leave one behind.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "x.png"));
}

}  // namespace
