// Where the window opens: fitted the first time, restored later, rescued when its
// saved place is on no screen there is now.
#include <gtest/gtest.h>

#include "engine/render/WindowPlacement.h"
#include "tests/support/CaseNames.h"

namespace {

using engine::FitWindowSize;
using engine::PlaceWindow;
using engine::ScreenRect;
using engine::WindowPlacement;

// Feeds plain rectangles to the sizing and placing functions, so no real window or monitor is
// needed. FitWindowSize scales a preferred size into one usable area, and PlaceWindow combines an
// optional saved placement with the list of areas. Areas are written as x, y, width, height in one
// shared desktop space, and a display is an index into that list. A result without a position
// means the window is centred on the display it names. The expected sizes all rest on this 9:16
// preferred size.
const glm::ivec2 Preferred{540, 960};

struct FitCase {
  const char* name;
  ScreenRect usable;
  glm::ivec2 expected;
};

class FitWindowSizeTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitWindowSizeTest, KeepsTheProportionsWithinNinetyPercentOfTheUsableArea) {
  const FitCase& c = GetParam();
  // The tighter side sets the scale and fractions are dropped: 90 % of 1040 is 936 high, and 936 *
  // 9 / 16 = 526.5 gives 526. A 400-wide screen allows 360, hence 640 high.
  const glm::ivec2 size = FitWindowSize(c.usable, Preferred);
  EXPECT_EQ(size, c.expected);
  // An unknown area has height 0, and the preferred 960 kept for it could never be below 90 % of
  // that.
  if (c.usable.h > 0) {
    EXPECT_LE(size.y, 0.9 * c.usable.h);
  }
  // Whole pixels cannot hold 9:16 exactly: 372 / 662 is about 0.5619 against 0.5625, so the
  // tolerance covers the rounding.
  EXPECT_NEAR(static_cast<double>(size.x) / size.y, 9.0 / 16.0, 0.01);
}

using testing_support::PrintTo;

INSTANTIATE_TEST_SUITE_P(Displays, FitWindowSizeTest,
                         ::testing::Values(
                             // A 1366x768 laptop with a 32-pixel panel: 90 % of 736 is 662.
                             FitCase{"Laptop1366x768", {0, 32, 1366, 736}, {372, 662}},
                             FitCase{"FullHd", {0, 0, 1920, 1040}, {526, 936}},
                             FitCase{"LargeScreenKeepsThePreferredSize", {0, 0, 2560, 1400}, {540, 960}},
                             FitCase{"NarrowPortraitScreenIsLimitedByItsWidth", {0, 0, 400, 2000}, {360, 640}},
                             FitCase{"UnknownAreaKeepsThePreferredSize", {0, 0, 0, 0}, {540, 960}}),
                         [](const auto& info) { return info.param.name; });

// Side by side: the second screen covers x from 1920 to 3200 and is 16 pixels shorter than the
// first.
const std::vector<ScreenRect> TwoScreens = {{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};

TEST(PlaceWindow, WithNothingSavedTheWindowIsFittedAndCentredOnTheFirstDisplay) {
  const WindowPlacement p = PlaceWindow(std::nullopt, {{0, 32, 1366, 736}}, Preferred);
  EXPECT_FALSE(p.position);
  EXPECT_EQ(p.size, glm::ivec2(372, 662));
  EXPECT_EQ(p.display, 0);
  EXPECT_FALSE(p.fullscreen);
}

TEST(PlaceWindow, ASavedPlaceOnAScreenComesBackAsItWas) {
  // The window spans x 2100 to 2600 and y 40 to 920, wholly on the second screen. Its size differs
  // from the preferred one, so a refit would show.
  WindowPlacement saved{glm::ivec2(2100, 40), {500, 880}, true, 1};
  const WindowPlacement p = PlaceWindow(saved, TwoScreens, Preferred);
  ASSERT_TRUE(p.position);
  EXPECT_EQ(*p.position, glm::ivec2(2100, 40));
  EXPECT_EQ(p.size, glm::ivec2(500, 880));
  EXPECT_TRUE(p.fullscreen);
  EXPECT_EQ(p.display, 1);
}

struct OffCase {
  const char* name;
  glm::ivec2 position;
  int display;
  int expectedDisplay;
};

class PlaceWindowOffScreen : public ::testing::TestWithParam<OffCase> {};

TEST_P(PlaceWindowOffScreen, FallsBackToTheCentreOfItsDisplay) {
  const OffCase& c = GetParam();
  const WindowPlacement p =
      PlaceWindow(WindowPlacement{c.position, {500, 880}, false, c.display}, TwoScreens, Preferred);
  EXPECT_FALSE(p.position) << "centred";
  EXPECT_EQ(p.display, c.expectedDisplay);
  // Losing the position does not cost the saved size, which still fits either screen.
  EXPECT_EQ(p.size, glm::ivec2(500, 880));
}

INSTANTIATE_TEST_SUITE_P(Places, PlaceWindowOffScreen,
                         ::testing::Values(OffCase{"PastTheLastScreen", {3300, 40}, 1, 1},
                                           OffCase{"FarLeft", {-4000, 100}, 0, 0},
                                           OffCase{"BelowEveryScreen", {300, 1500}, 0, 0},
                                           // Only the bottom of the window shows: its title bar is above the screen.
                                           OffCase{"TitleBarAboveTheTop", {300, -600}, 0, 0},
                                           OffCase{"AlmostEntirelyPastTheRightEdge", {3190, 40}, 1, 1}),
                         [](const auto& info) { return info.param.name; });

TEST(PlaceWindow, ADisplayThatIsGoneOrASizeThatNoLongerFitsIsReplaced) {
  const std::vector<ScreenRect> laptop = {{0, 32, 1366, 736}};
  // Both parts are stale here: index 1 is past the end of a one-screen list, and 1066 is taller
  // than the 736 usable.
  WindowPlacement saved{glm::ivec2(2100, 40), {600, 1066}, false, 1};
  const WindowPlacement p = PlaceWindow(saved, laptop, Preferred);
  EXPECT_EQ(p.display, 0);
  EXPECT_FALSE(p.position);
  EXPECT_EQ(p.size, glm::ivec2(372, 662));
  // A nonsense size from a damaged store is replaced too.
  EXPECT_EQ(PlaceWindow(WindowPlacement{glm::ivec2(10, 40), {0, -5}, false, 0}, laptop, Preferred).size,
            glm::ivec2(372, 662));
}

}  // namespace
