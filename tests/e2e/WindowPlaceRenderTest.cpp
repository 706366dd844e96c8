// The window's place kept across runs of the real program (offscreen driver, whose one
// display is 1024x768): fitted the first time, restored the next, rescued from a saved
// place on no screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <nlohmann/json.hpp>

#include "tests/support/TempDir.h"

namespace {

using nlohmann::json;

// Starts the real program several times on one data folder and checks what preferences.json says
// about the window after each run. Store edits that file between runs to stand for a place saved
// earlier, which the next Run has to take up. A Run must come before the first Preferences or
// Store, since parsing a missing file throws.
class WindowPlaceRender : public ::testing::Test {
 protected:
  int Run(const std::string& arguments = "") {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::string command = std::string("'") + STAMPEDE_BINARY + "' --frames 20 --nosound --data-dir '" +
                                dir.Path().string() + "' " + arguments + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  json Preferences() {
    std::ifstream in(dir.Path() / "preferences.json");
    return json::parse(in);
  }
  void Store(const json& values) {
    json p = Preferences();
    // Merges: the given keys are replaced and the others stay, so a test can move the window and
    // keep its size.
    p.update(values);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next Run.
    std::ofstream(dir.Path() / "preferences.json") << p.dump();
  }
  testing_support::TempDir dir;
};

TEST_F(WindowPlaceRender, TheFirstWindowFitsTheDisplayAndIsKept) {
  ASSERT_EQ(Run(), 0);
  const json p = Preferences();
  // 90 % of 768 is 691 high, in 9:16, centred.
  EXPECT_EQ(p.value("window_width", 0), 388);
  // The width follows from this height: 691 * 9 / 16 is 388.7, cut to 388. The defaults passed to
  // value() differ from the expected numbers, so a missing key fails.
  EXPECT_EQ(p.value("window_height", 0), 691);
  EXPECT_EQ(p.value("window_x", -1), (1024 - 388) / 2);
  EXPECT_EQ(p.value("window_y", -1), (768 - 691) / 2);
  EXPECT_EQ(p.value("window_fullscreen", -1), 0);
}

TEST_F(WindowPlaceRender, ASavedPlaceComesBackAndOneOffEveryScreenIsCentred) {
  ASSERT_EQ(Run(), 0);
  Store({{"window_x", 100}, {"window_y", 50}, {"window_width", 450}, {"window_height", 700}});
  ASSERT_EQ(Run(), 0);
  json p = Preferences();
  EXPECT_EQ(p.value("window_x", -1), 100);
  EXPECT_EQ(p.value("window_y", -1), 50);
  EXPECT_EQ(p.value("window_width", 0), 450);
  EXPECT_EQ(p.value("window_height", 0), 700);

  // Only the position changes; the size stays 450 x 700, which centres at 287, 34.
  Store({{"window_x", -5000}, {"window_y", 3000}});
  ASSERT_EQ(Run(), 0);
  p = Preferences();
  EXPECT_EQ(p.value("window_x", -1), (1024 - 450) / 2);
  EXPECT_EQ(p.value("window_y", -1), (768 - 700) / 2);
  EXPECT_EQ(p.value("window_width", 0), 450);
}

TEST_F(WindowPlaceRender, FullscreenIsKeptAndAScreenshotRunLeavesThePlaceAlone) {
  ASSERT_EQ(Run("--fullscreen"), 0);
  EXPECT_EQ(Preferences().value("window_fullscreen", 0), 1);
  // The windowed size stays the fitted one, not the screen's.
  EXPECT_EQ(Preferences().value("window_height", 0), 691);
  // Without the flag, fullscreen can only come from the stored preference.
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Preferences().value("window_fullscreen", 0), 1) << "restored fullscreen, so still fullscreen";

  // 300 is not the fitted width of 388, so storing a fitted window would show below.
  Store({{"window_fullscreen", 0}, {"window_width", 300}, {"window_height", 533}});
  ASSERT_EQ(Run("--screenshot '" + (dir.Path() / "s.png").string() + "' --at-frame 5"), 0);
  EXPECT_EQ(Preferences().value("window_width", 0), 300);
}

}  // namespace
