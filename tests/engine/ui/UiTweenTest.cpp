#include "engine/core/Tween.h"
#include "engine/ui/UiTweens.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;
using engine::Ease;
using engine::ui::Image;
using engine::ui::RectTransform;

namespace {

class UiTweens : public UiTest {
 protected:
  void SetUp() override {
    // Anchor and pivot at the top-left corner make the anchored position equal to the left and top
    // edge in pixels, and keep that corner fixed while the rect is scaled.
    Screen(
        R"({"name": "E", "components": [{"type": "RectTransform", "anchor": [0, 0], "pivot": [0, 0], "size": [200, 100]},
                                           {"type": "Image", "color": [1, 0.5, 0, 1]}]})");
    rect = Find<RectTransform>("E");
    image = Find<Image>("E");
  }
  RectTransform* rect = nullptr;
  Image* image = nullptr;
};

// The screens animate on real time while the game is paused, and game-time tweens wait.
TEST_F(UiTweens, RealTimeTweensRunAtTimeScaleZeroGameTimeOnesWait) {
  engine->Clock().timeScale = 0;
  engine::Tweens::Scale(rect->transform(), 0.5f, 0.5f)->SetEase(Ease::Linear).SetUpdate(true);
  engine::ui::AnchorMoveX(*rect, 300, 0.5f)->SetEase(Ease::Linear).SetUpdate(true);
  engine::ui::Fade(*image, 0.0f, 0.5f)->SetEase(Ease::Linear).SetUpdate(true);
  engine::ui::FillTo(*image, 0.0f, 0.5f)->SetEase(Ease::Linear);  // game time
  Frames(15);
  EXPECT_NEAR(rect->transform().LocalScale().x, 0.75f, 1e-3);
  EXPECT_NEAR(rect->AnchoredPosition().x, 150, 1e-2);
  EXPECT_NEAR(image->Alpha(), 0.5f, 1e-3);
  EXPECT_FLOAT_EQ(image->FillAmount(), 1.0f);
  // What is drawn follows: the rect is 0.75 x 200 wide and starts at x = 150. A
  // headless frame lays out only at its start, so the test asks for the layout now.
  ui->Layout();
  const glm::vec4 b = rect->ScreenBounds();
  EXPECT_NEAR(b.x, 150, 0.05);
  EXPECT_NEAR(b.z - b.x, 150, 0.05);
  Frames(15);
  EXPECT_NEAR(rect->transform().LocalScale().x, 0.5f, 1e-5);
  EXPECT_NEAR(rect->AnchoredPosition().x, 300, 1e-4);
  EXPECT_NEAR(image->Alpha(), 0.0f, 1e-5);
  engine->Clock().timeScale = 1;
  Frames(30);
  EXPECT_NEAR(image->FillAmount(), 0.0f, 1e-5);
}

TEST_F(UiTweens, ZeroDurationLandsOnTheNextTweenStepAndKeepsTheOtherAxis) {
  rect->SetAnchoredPosition({40, 70});
  engine::ui::AnchorMoveX(*rect, 0, 0);
  EXPECT_FLOAT_EQ(rect->AnchoredPosition().x, 40);
  Frames(1);
  EXPECT_EQ(rect->AnchoredPosition(), glm::vec2(0, 70));
  engine::ui::AnchorMove(*rect, {10, 20}, 0);
  engine::ui::ColorTo(*image, {0, 0, 1, 1}, 0);
  Frames(1);
  EXPECT_EQ(rect->AnchoredPosition(), glm::vec2(10, 20));
  EXPECT_EQ(image->Color(), glm::vec4(0, 0, 1, 1));
}

TEST_F(UiTweens, TweensDieWithTheirElement) {
  // One tween on real time and one on game time, so both kinds have to be dropped with the
  // element.
  engine::ui::Fade(*image, 0.0f, 1.0f)->SetUpdate(true);
  engine::ui::AnchorMoveY(*rect, 500, 1.0f);
  EXPECT_EQ(engine->Tweens().Count(), 2u);
  engine->Destroy(engine->Find("E"));
  Frames(2);
  EXPECT_EQ(engine->Tweens().Count(), 0u);
}

TEST_F(UiTweens, FillAmountStaysWithinZeroAndOne) {
  image->SetFillAmount(1.5f);
  EXPECT_FLOAT_EQ(image->FillAmount(), 1.0f);
  image->SetFillAmount(-0.2f);
  EXPECT_FLOAT_EQ(image->FillAmount(), 0.0f);
  // An out-elastic tween overshoots its end; the bar never shows more than full.
  engine::ui::FillTo(*image, 1.0f, 0.5f)->SetEase(Ease::OutElastic);
  float highest = 0;
  // Thirty frames span the whole 0.5 s. The peak is tracked frame by frame because the end value
  // alone would not show an overshoot.
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    highest = std::max(highest, image->FillAmount());
  }
  EXPECT_FLOAT_EQ(highest, 1.0f);
}

}  // namespace
