/*
 * Drives the screens through start, play, win and loss by taps and raised events, then reads the
 * scale of their elements or the boxes of their groups. ScreenSwitching compares scales with one
 * table of expectations per phase, where 1 is up and 0 is hidden. ScreenLayout repeats the same
 * journey in several window sizes and checks that groups stay inside the window and do not
 * overlap. Both let real time pass after each event, because the screens animate for half a second
 * before they settle.
 */
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/game/ui/ScreensFixture.h"

using namespace screens_test;

namespace {

// What each phase shows: every element the screens scale, and whether it is up.
struct Element {
  const char* path;
  bool start, play, won, lost;
};

// The settings button is up in all four phases and its panel in none, so a test has to have the
// panel closed before it checks a phase.
const Element kElements[] = {
    {"FirstScreen/TapToPlay", true, false, false, false},
    {"FirstScreen/CoinHolder", true, false, false, false},
    {"FirstScreen/LevelCaption", true, false, false, false},
    {"ShopScreen/BuyButton", true, false, false, false},
    {"SettingsScreen/SettingsButton", true, true, true, true},
    {"SettingsScreen/Panel", false, false, false, false},
    {"GameplayScreen/CoinHolder", false, true, false, false},
    {"GameplayScreen/TimerHolder", false, true, false, false},
    {"GameplayScreen/TrafficLightHolder", false, true, false, false},
    {"GameplayScreen/LevelCaption", false, true, false, false},
    {"WinScreen/NextButton", false, false, true, false},
    {"WinScreen/WinImage", false, false, true, false},
    {"WinScreen/CoinWinHolder", false, false, true, false},
    {"LoseScreen/RetryButton", false, false, false, true},
    {"LoseScreen/LoseImage", false, false, false, true},
};

class ScreenSwitching : public ScreensTest {
 protected:
  void SetUp() override { LoadLevel(); }
  enum class Phase { Start, Play, Won, Lost };
  void ExpectPhase(Phase phase) {
    for (const Element& e : kElements) {
      bool up = phase == Phase::Start ? e.start : phase == Phase::Play ? e.play : phase == Phase::Won ? e.won : e.lost;
      // A shown element may rest a little off full size, but a hidden one has to be at exactly 0.
      // These checks do not stop the loop, so one run names every element that is wrong.
      if (up)
        EXPECT_NEAR(Scale(e.path), 1.f, 0.02f) << e.path;
      else
        EXPECT_EQ(Scale(e.path), 0.f) << e.path;
    }
  }
  // Waits for the release first, since the tap must start the level, then gives the switch a full
  // second to settle. A failed tap ends only this helper; the test itself goes on.
  void Start() {
    WaitForRelease();
    ASSERT_TRUE(TapStart());
    Seconds(1.f);
  }
};

TEST_F(ScreenSwitching, OnLoadOnlyTheStartScreenTheShopAndTheSettingsButtonGrowIn) {
  // The checks fall 1, 15 and 31 frames after the load: about 0.02, 0.25 and 0.52 s, so at the
  // start, halfway through and just after the half-second growth.
  Frames(1);
  for (const char* growing : {"FirstScreen/TapToPlay", "ShopScreen/BuyButton", "SettingsScreen/SettingsButton"}) {
    EXPECT_GT(Scale(growing), 0.f) << growing;
    EXPECT_LT(Scale(growing), 0.5f) << growing << " grows from 0";
  }
  Frames(14);
  EXPECT_LT(Scale("ShopScreen/BuyButton"), 0.99f) << "still growing a quarter second in";
  Frames(16);  // just past the half second of the screens' animations
  ExpectPhase(Phase::Start);
  // The elements have grown while game time stood still, so their animations must run on real
  // time.
  EXPECT_EQ(engine::Time::TimeScale(), 0.f) << "frozen by the level until the release";
}

TEST_F(ScreenSwitching, PlayShowsTheGameplayScreenAndTheSettingsButton) {
  Start();
  ExpectPhase(Phase::Play);
}

TEST_F(ScreenSwitching, AWinAndALossEachShowTheirScreen) {
  Start();
  Raise(CustomEventType::OnWin, {{"playerValue", int32_t{2}}});
  Seconds(1.f);
  ExpectPhase(Phase::Won);

  // A fresh level, so the loss is reached from play and not from the win screen.
  LoadLevel();
  Start();
  Raise(CustomEventType::OnLose);
  Seconds(1.f);
  ExpectPhase(Phase::Lost);
}

TEST_F(ScreenSwitching, EachHandlerSwitchesWhateverThePhase) {
  Start();
  Raise(CustomEventType::OnLose);
  Seconds(1.f);
  Raise(CustomEventType::OnGameplayStart);  // a second start repeats the switch
  Seconds(1.f);
  // Checks one element that must return and one that must stay hidden, after a loss and with no
  // reload in between.
  EXPECT_NEAR(Scale("GameplayScreen/TimerHolder"), 1.f, 0.02f);
  EXPECT_EQ(Scale("FirstScreen/TapToPlay"), 0.f);
}

TEST_F(ScreenSwitching, AWinWithThePanelOpenClosesItAndRunsTheGame) {
  Start();
  ASSERT_TRUE(Click("SettingsButton"));
  ASSERT_EQ(engine::Time::TimeScale(), 0.f);
  // Counted after the click, so the event that opened the panel is already included and any
  // further one would show.
  const int settingsEvents = Raised(CustomEventType::OnSettings);
  Raise(CustomEventType::OnWin, {{"playerValue", int32_t{4}}});
  EXPECT_EQ(engine::Time::TimeScale(), 1.f);
  EXPECT_EQ(Raised(CustomEventType::OnSettings), settingsEvents) << "closed without announcing it";
  Seconds(1.f);
  EXPECT_EQ(Scale("SettingsScreen/Panel"), 0.f);
  ExpectPhase(Phase::Won);
  EXPECT_TRUE(Click("NextButton"));
}

}  // namespace

// Window sizes print as 540x960 in test lists.
namespace glm {
// Has to be in glm's namespace: googletest finds PrintTo through the namespace of the argument's
// type.
inline void PrintTo(const ivec2& size, std::ostream* os) { *os << size.x << "x" << size.y; }
}  // namespace glm

namespace {

// Each phase's groups must stay inside the window and clear of each other, in a
// portrait window of any size and in a landscape one.
class ScreenLayout : public ScreensTest, public ::testing::WithParamInterface<glm::ivec2> {
 protected:
  void SetUp() override {
    // Set before the load, so the screens are built for this window from their first frame.
    ui->SetScreenSize(GetParam());
    LoadLevel();
  }
  // Checks each group against the window and then each pair of groups against each other. Bounds
  // hold left and lower edges in x and y and the far edges in z and w, with half a pixel allowed
  // for rounding. A group that is missing its rect or is not laid out ends the helper before any
  // pair is compared.
  void ExpectClearLayout(const std::vector<std::string>& groups) {
    ui->Layout();
    const glm::vec2 window(GetParam());
    std::vector<glm::vec4> boxes;
    for (const std::string& path : groups) {
      auto* rect = At(path).GetComponent<engine::ui::RectTransform>();
      ASSERT_TRUE(rect && rect->IsLaidOut()) << path;
      glm::vec4 b = rect->ScreenBounds();
      EXPECT_GE(b.x, -0.5f) << path;
      EXPECT_GE(b.y, -0.5f) << path;
      EXPECT_LE(b.z, window.x + 0.5f) << path;
      EXPECT_LE(b.w, window.y + 0.5f) << path;
      boxes.push_back(b);
    }
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        const glm::vec4 &a = boxes[i], &b = boxes[j];
        // Two boxes are apart when a gap separates them on at least one axis. If a ends at 200 and
        // b begins at 199.6, then 200 <= 200.1 and they count as apart; if b begins at 199, then
        // 200 <= 199.5 fails and another side has to separate them.
        bool apart = a.z <= b.x + 0.5f || b.z <= a.x + 0.5f || a.w <= b.y + 0.5f || b.w <= a.y + 0.5f;
        EXPECT_TRUE(apart) << groups[i] << " overlaps " << groups[j];
      }
  }
};

TEST_P(ScreenLayout, EveryPhaseKeepsItsGroupsInsideTheWindowAndApart) {
  Seconds(1.2f);
  // Seven groups, so 21 pairs are compared.
  ExpectClearLayout({"SettingsScreen/SettingsButton", "FirstScreen/CoinHolder", "GameplayScreen/CrowdCounter",
                     "FirstScreen/LevelCaption", "ShopScreen/BuyButton", "FirstScreen/TapToPlay/Prompt",
                     "FirstScreen/TapToPlay/Hint"});
  ASSERT_TRUE(TapStart());
  Seconds(1.f);
  ExpectClearLayout({"SettingsScreen/SettingsButton", "GameplayScreen/CoinHolder", "GameplayScreen/CrowdCounter",
                     "GameplayScreen/LevelCaption", "GameplayScreen/TimerHolder", "GameplayScreen/TrafficLightHolder"});
  Raise(CustomEventType::OnLose);
  Seconds(1.f);
  ExpectClearLayout({"SettingsScreen/SettingsButton", "GameplayScreen/CrowdCounter", "LoseScreen/LevelCaption",
                     "LoseScreen/LoseImage", "LoseScreen/RetryButton"});
  // The level was lost above, so the win needs a new one, again with time for the release before
  // the tap.
  LoadLevel();
  Seconds(1.2f);
  ASSERT_TRUE(TapStart());
  Raise(CustomEventType::OnWin, {{"playerValue", int32_t{5}}});
  Seconds(1.f);
  ExpectClearLayout({"SettingsScreen/SettingsButton", "WinScreen/CoinHolder", "WinScreen/LevelCaption",
                     "WinScreen/WinImage", "WinScreen/CoinWinHolder", "WinScreen/NextButton"});
  ASSERT_TRUE(Click("SettingsButton"));
  Seconds(1.f);
  // A single group has no pair, so the card is checked against the window only; it may cover the
  // win screen behind it.
  ExpectClearLayout({"SettingsScreen/Panel/Card"});
}

// Two portrait windows share one aspect ratio at different sizes, the third is narrower, and the
// last two are landscape.
INSTANTIATE_TEST_SUITE_P(Windows, ScreenLayout,
                         ::testing::Values(glm::ivec2(1080, 1920), glm::ivec2(540, 960), glm::ivec2(720, 1560),
                                           glm::ivec2(1920, 1080), glm::ivec2(1280, 720)),
                         [](const ::testing::TestParamInfo<glm::ivec2>& info) {
                           // Test names may hold only letters, digits and underscores, so the size
                           // is joined with an x.
                           return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

}  // namespace
