// The human bot plays through the input layer, seeing only a light and a button: a
// stand-in light and button are all it needs.
#include <algorithm>
#include <vector>

#include "engine/input/InputSystem.h"
#include "game/app/Autoplay.h"
#include "game/core/EventPayload.h"
#include "tests/support/EngineFixture.h"

using namespace testing_support;

namespace {

constexpr float kFrame = 1.f / 60.f;

class HumanAutoplayTest : public EngineTest {
 protected:
  HumanAutoplayTest() : input(engine->Add<engine::InputSystem>()) {}

  std::unique_ptr<Autoplay> Human(float skill, uint64_t seed = 1) {
    Autoplay::Eyes eyes;
    eyes.lightIsRed = [this] { return red; };
    eyes.findButton = [](const std::string& name, glm::vec2& at) {
      at = {100.f, 700.f};
      return name == "StartButton";
    };
    return std::make_unique<Autoplay>(input, Autoplay::Mode::Human, seed, eyes, skill);
  }

  // One frame: the input the bot gave last frame comes in, then the bot looks.
  bool Step(Autoplay& bot) {
    Frames(1, kFrame);
    bool held = engine::Input::PointerHeld();
    bot.EndFrame(kFrame);
    return held;
  }

  // Seconds from each turn to red until the press ends, over `reds` light cycles in
  // which red comes half a second into a press.
  std::vector<float> ReleaseDelays(float skill, int reds) {
    auto bot = Human(skill);
    bot->Notice(CustomEventType::OnGameplayStart, nullptr);
    std::vector<float> delays;
    while (static_cast<int>(delays.size()) < reds) {
      red = false;
      int guard = 0;
      while (!Step(*bot)) EXPECT_LT(++guard, 120) << "a green must bring a press within two seconds";
      for (int i = 0; i < 30; ++i) Step(*bot);
      red = true;
      int frames = 0;
      while (Step(*bot)) ++frames;
      delays.push_back(frames * kFrame);
      for (int i = 0; i < 60; ++i) Step(*bot);
    }
    return delays;
  }

  static float Quantile(std::vector<float> v, float q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<float>(v.size() - 1))];
  }

  engine::InputSystem& input;
  bool red = true;
};

TEST_F(HumanAutoplayTest, LooksAtTheStartScreenBeforeATapThatLastsSeveralFrames) {
  for (float skill : {0.f, 1.f}) {
    auto bot = Human(skill);
    for (int i = 0; i < 30; ++i) EXPECT_FALSE(Step(*bot)) << "nothing before the start is allowed";
    EventPayload allowed{{"canMove", true}};
    bot->Notice(CustomEventType::OnSettings, &allowed);
    int before = 0;
    while (!Step(*bot)) ASSERT_LT(++before, 200);
    EXPECT_GE(before * kFrame, 0.19f) << "skill " << skill;
    EXPECT_EQ(input.State().PointerPosition(), glm::vec2(100.f, 700.f)) << "on the start button";
    int down = 1;
    while (Step(*bot)) ++down;
    EXPECT_GE(down, 3) << "a finger's tap, not a one-frame click";
    EXPECT_LE(down, 10);
  }
}

TEST_F(HumanAutoplayTest, LetsGoOnRedAfterAReactionTimeThatShortensWithSkill) {
  std::vector<float> newcomer = ReleaseDelays(0.f, 150);
  std::vector<float> sharp = ReleaseDelays(1.f, 150);
  EXPECT_NEAR(Quantile(newcomer, 0.5f), 0.45f, 0.06f);
  EXPECT_NEAR(Quantile(sharp, 0.5f), 0.2f, 0.04f);
  // Spread both ways, and now and then a hand that comes off late.
  EXPECT_LT(Quantile(newcomer, 0.1f), 0.4f);
  EXPECT_GT(Quantile(newcomer, 0.95f), 0.65f);
  EXPECT_GT(Quantile(sharp, 0.9f), Quantile(sharp, 0.1f) + 0.04f);
  EXPECT_GE(*std::min_element(sharp.begin(), sharp.end()), 0.11f) << "nobody reacts faster than that";
}

TEST_F(HumanAutoplayTest, EasesOffALongPressOnGreenAndPressesAgain) {
  auto bot = Human(0.5f);
  bot->Notice(CustomEventType::OnGameplayStart, nullptr);
  red = false;
  std::vector<bool> held;
  for (int i = 0; i < 20 * 60; ++i) held.push_back(Step(*bot));
  int releases = 0, longest = 0, run = 0;
  for (size_t i = 1; i < held.size(); ++i) {
    if (held[i - 1] && !held[i]) ++releases;
    run = held[i] ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_GE(releases, 2) << "twenty seconds of green are not one press";
  EXPECT_LE(longest * kFrame, 6.05f);
  EXPECT_GT(std::count(held.begin(), held.end(), true), 16 * 60) << "but mostly held";
}

}  // namespace
