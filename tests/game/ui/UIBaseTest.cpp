/*
 * Tests the behaviour UIBase gives a screen: level captions, hiding and showing, and scale and
 * fade tweens that ignore the game's time scale. ProbeScreen wraps the three virtual operations to
 * log their order and makes the tween helpers callable from a test. The fixture registers the
 * component types, sets up a save manager and builds a small canvas from JSON, in which the test
 * chooses the screen's fields. Tests then call Initialize before Show or Hide, run frames, and
 * compare scales and alpha with the easing functions.
 */
#include <stdlib.h>

#include "engine/core/Ease.h"
#include "engine/ui/UiComponents.h"
#include "game/save/SaveManager.h"
#include "game/save/XmlSaveImplementation.h"
#include "game/ui/UIBase.h"
#include "tests/support/CaseNames.h"
#include "tests/support/EngineFixture.h"

using namespace testing_support;
using engine::Ease;

namespace {

// A screen that records the order of the three operations.
class ProbeScreen final : public UI::UIBase {
  ENGINE_COMPONENT(ProbeScreen)
 public:
  // Static because screens are created from a template, which leaves no place to hand one a
  // pointer; null turns the logging off.
  static inline std::vector<std::string>* log = nullptr;
  // The entry is added after the base call returns, so whatever the base calls on the way is
  // logged ahead of "Initialize".
  void Initialize() override {
    UIBase::Initialize();
    if (log) log->push_back("Initialize");
  }
  void Show() override {
    UIBase::Show();
    if (log) log->push_back("Show");
  }
  void Hide() override {
    UIBase::Hide();
    if (log) log->push_back("Hide");
  }
  using UIBase::Fade;
  using UIBase::ScaleIn;
};

class UIBaseTest : public EngineTest {
 protected:
  // Types are registered before Build instantiates a template that names them. The save lives in
  // the test's own temporary folder, so it starts with nothing stored.
  UIBaseTest() {
    engine::RegisterUiComponents(engine->Registry());
    engine->Registry().Register<ProbeScreen>();
    ProbeScreen::log = &log;
    save = engine->CreateGameObject("Save")->AddComponent<SaveManager>(
        std::make_unique<XmlSaveImplementation>(content.Path() / "data"));
  }
  // Runs before the `log` member is destroyed and before the base class lets the engine go, so a
  // screen that outlives the vector finds null instead of a dangling pointer.
  ~UIBaseTest() override { ProbeScreen::log = nullptr; }

  // A canvas with the screen, its two captions, the caption frame and a backdrop.
  ProbeScreen* Build(const std::string& screenFields) {
    // `screenFields` is spliced in right after the component's type, so it must be empty or start
    // with a comma, as kAllFields does.
    auto tpl = TemplateFrom("Ui/Screen", R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Screen", "components": [{"type": "RectTransform", "stretch": true},
                                        {"type": "ProbeScreen")" +
                                             screenFields + R"(}],
       "children": [
         {"name": "Holder", "components": [{"type": "RectTransform", "size": [600, 160]}, {"type": "Image"}]},
         {"name": "Caption", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "?"}]},
         {"name": "Caption2", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "?"}]},
         {"name": "Backdrop", "components": [{"type": "RectTransform", "stretch": true},
                                             {"type": "Image", "color": [0, 0, 0, 0]}]}]}]})");
    engine->Instantiate(*tpl);
    return engine->Find("Screen")->GetComponent<ProbeScreen>();
  }
  static constexpr const char* kAllFields = R"(, "_levelNumberText": {"ref": "Caption:Text"},
      "_levelNumberText_2": {"ref": "Caption2:Text"}, "_numberTextHolder": {"ref": "Holder"})";
  engine::ui::Text* TextOf(const std::string& name) { return engine->Find(name)->GetComponent<engine::ui::Text>(); }
  float ScaleOf(const std::string& name) { return engine->Find(name)->transform().LocalScale().x; }

  SaveManager* save = nullptr;
  std::vector<std::string> log;
};

struct CaptionCase {
  int stored;  // 0: nothing stored
  const char* expected;
};

class Captions : public UIBaseTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(Captions, ShowTheStoredLevelNumberOnBothLabels) {
  // A stored value of 0 skips the write, which tests the fallback to level 1.
  if (GetParam().stored > 0) save->SetInt(SaveKey::LevelNumber, GetParam().stored);
  ProbeScreen* screen = Build(kAllFields);
  screen->Initialize();
  EXPECT_EQ(TextOf("Caption")->GetText(), GetParam().expected);
  EXPECT_EQ(TextOf("Caption2")->GetText(), GetParam().expected);
}

// CaptionCase has no `name` member, so the shared PrintTo template does not accept it and the row
// needs its own.
void PrintTo(const CaptionCase& c, std::ostream* os) { *os << "stored level " << c.stored; }

INSTANTIATE_TEST_SUITE_P(LevelNumber, Captions,
                         ::testing::Values(CaptionCase{0, "CHALLENGE 1"}, CaptionCase{12, "CHALLENGE 12"}),
                         [](const ::testing::TestParamInfo<CaptionCase>& info) {
                           return "Stored" + std::to_string(info.param.stored);
                         });

TEST_F(UIBaseTest, InitializeEndsWithTheScreensOwnHideAndStartsHidden) {
  ProbeScreen* screen = Build(kAllFields);
  screen->Initialize();
  // Hide comes first because the base Initialize calls the virtual Hide, which lands in
  // ProbeScreen, before the override logs its own entry.
  EXPECT_EQ(log, (std::vector<std::string>{"Hide", "Initialize"}));
  Frames(1);
  EXPECT_FLOAT_EQ(ScaleOf("Caption"), 0.0f);
  EXPECT_FLOAT_EQ(ScaleOf("Holder"), 0.0f);
  EXPECT_FLOAT_EQ(ScaleOf("Caption2"), 1.0f) << "the second caption is never animated";
}

TEST_F(UIBaseTest, AScreenWithoutCaptionsOrFrameInitialisesShowsAndHides) {
  ProbeScreen* screen = Build("");
  // With no fields given, the caption and frame references stay unset; the three calls must cope
  // with that, start no tween and leave the captions untouched.
  screen->Initialize();
  screen->Show();
  screen->Hide();
  Frames(2);
  EXPECT_EQ(engine->Tweens().Count(), 0u);
  EXPECT_EQ(TextOf("Caption")->GetText(), "?");
  EXPECT_FLOAT_EQ(ScaleOf("Caption"), 1.0f);
}

// The level waits at time scale 0 and the settings pause it: the screens must move the same.
class RealTime : public UIBaseTest, public ::testing::WithParamInterface<float> {};

TEST_P(RealTime, ShowAndFadeRunAtTheSameSpeedWhateverTheTimeScale) {
  ProbeScreen* screen = Build(kAllFields);
  screen->Initialize();
  Frames(1);
  // Set after Initialize and before the tweens start; at 0 game time stands still, so only tweens
  // on real time can pass the checks below.
  engine->Clock().timeScale = GetParam();
  screen->Show();
  screen->ScaleIn(engine->Find("Backdrop")->transform());  // default curve
  screen->Fade(*engine->Find("Backdrop")->GetComponent<engine::ui::Image>(), 0.7f, 0.5f);
  for (int frame = 1; frame <= 30; ++frame) {
    Frames(1);
    // Thirty frames of 1/60 s make 0.5 s, the length of the show when the screen authors none and
    // also the length passed to Fade.
    const float t = frame / 30.0f;
    ASSERT_NEAR(ScaleOf("Caption"), engine::Evaluate(Ease::OutElastic, t), 1e-3) << "frame " << frame;
    ASSERT_NEAR(ScaleOf("Holder"), engine::Evaluate(Ease::OutElastic, t), 1e-3) << "frame " << frame;
    ASSERT_NEAR(ScaleOf("Backdrop"), 1.0f, 1e-6) << "it was not hidden, so it stays at 1";
    // The fade starts from the backdrop's authored alpha of 0. Halfway, at frame 15, OutQuad gives
    // 0.75, so the alpha is 0.7 * 0.75 = 0.525.
    ASSERT_NEAR(engine->Find("Backdrop")->GetComponent<engine::ui::Image>()->Alpha(),
                0.7f * engine::Evaluate(Ease::OutQuad, t), 1e-3);
  }
  EXPECT_FLOAT_EQ(ScaleOf("Caption"), 1.0f);
  EXPECT_EQ(log.back(), "Show");

  screen->Hide();
  Frames(1);
  EXPECT_FLOAT_EQ(ScaleOf("Caption"), 0.0f);
  EXPECT_FLOAT_EQ(ScaleOf("Holder"), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(TimeScale, RealTime, ::testing::Values(0.0f, 1.0f));

TEST_F(UIBaseTest, AuthoredDurationAndEasingShapeTheShow) {
  ProbeScreen* screen = Build(std::string(kAllFields) + R"(, "_durationAnim": 0.2, "_animType": "Linear")");
  screen->Initialize();
  Frames(1);
  screen->Show();
  Frames(6);  // 0.1 s of 0.2
  EXPECT_NEAR(ScaleOf("Caption"), 0.5f, 1e-3);
  // The default curve ignores the screen's easing.
  screen->ScaleIn(engine->Find("Caption2")->transform());
  // Zeroed after ScaleIn was called, yet the expected 0.75 lies on a curve rising from 0, so the
  // tween has to take its starting scale when it first runs, not when it is created. The 0.2 s
  // duration still applies: six frames are half of it.
  engine->Find("Caption2")->transform().SetLocalScale(glm::vec3(0));
  Frames(6);
  EXPECT_NEAR(ScaleOf("Caption2"), engine::Evaluate(Ease::OutQuad, 0.5f), 1e-3);
}

}  // namespace
