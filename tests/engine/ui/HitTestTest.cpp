/*
 * Checks which button a pointer press reaches and when a press followed by a release counts as a
 * click. Tests feed presses, moves and releases into the input system, run frames so the interface
 * handles them, then check the buttons' state and the tallies that onClick listeners keep in the
 * fixture's click map. Those tallies add up over a test, so later expectations include earlier
 * taps. The second group of tests builds its own screens to cover panels, nested graphics, canvas
 * order and handlers that alter the tree.
 */
#include "engine/ui/UiTesting.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;
using engine::PointerSource;
using engine::ui::Button;

namespace {

// Two buttons overlapping over x 150..200: "Low" first, "High" later, so High is on top.
class Buttons : public UiTest {
 protected:
  // Low spans x 0..200 and High 150..350, both y 0..100. Count looks buttons up by name and
  // asserts that they exist, so it must come after Screen.
  void SetUp() override {
    Screen(ButtonJson("Low", 0, 0) + "," + ButtonJson("High", 150, 0));
    Count("Low");
    Count("High");
  }
  // Press and Release each run a frame, so the down and the up are handled in two separate frames.
  void Tap(glm::vec2 at, PointerSource source = PointerSource::Mouse) {
    Press(at, source);
    Release(at, source);
  }
  int Clicks(const std::string& name) { return clicks[name]; }
};

TEST_F(Buttons, TheTopMostButtonWinsWhereTheyOverlap) {
  Tap({175, 50});
  EXPECT_EQ(Clicks("High"), 1);
  EXPECT_EQ(Clicks("Low"), 0);
  Tap({50, 50});
  EXPECT_EQ(Clicks("Low"), 1);
  Tap({500, 50});  // on nothing
  // The sum covers the whole test: one click from each of the first two taps, so a total of 2
  // shows the third added none.
  EXPECT_EQ(Clicks("Low") + Clicks("High"), 2);
}

TEST_F(Buttons, AClickNeedsDownAndUpOnTheSameButton) {
  Press({50, 50});
  Release({300, 50});  // let go over the other button
  Press({300, 50});
  Release({50, 50});
  Press({50, 50});
  Release({700, 700});  // dragged off
  EXPECT_EQ(Clicks("Low") + Clicks("High"), 0);

  // Leaving and coming back before letting go still clicks.
  Press({50, 50});
  input->ReleasePointer(PointerSource::None, {700, 700});  // only moves the pointer
  Frames(1);
  EXPECT_FALSE(Find<Button>("Low")->IsPressed()) << "not drawn pressed while the pointer is away";
  Release({60, 60});
  EXPECT_EQ(Clicks("Low"), 1);
}

TEST_F(Buttons, ATapWithinOneFrameAndATouchBothClick) {
  // Goes to the input system directly because Press and Release would run a frame in between; here
  // both events wait for the same frame.
  input->PressPointer(PointerSource::Mouse, {50, 50});
  input->ReleasePointer(PointerSource::Mouse, {50, 50});
  Frames(1);
  EXPECT_EQ(Clicks("Low"), 1);
  Tap({300, 50}, PointerSource::Touch);
  EXPECT_EQ(Clicks("High"), 1);
}

TEST_F(Buttons, SpaceNeverClicksEvenWithTheMouseOverAButton) {
  input->ReleasePointer(PointerSource::None, {50, 50});  // the mouse rests on Low
  input->PressKey(engine::Key::Space);
  Frames(1);
  input->ReleaseKey(engine::Key::Space);
  Frames(1);
  EXPECT_EQ(Clicks("Low"), 0);
}

TEST_F(Buttons, DisabledOrNonInteractableButtonsDoNotReact) {
  Find<Button>("High")->SetEnabled(false);
  Tap({300, 50});
  EXPECT_EQ(Clicks("High"), 0);
  // Its image still covers the button below: the press does not fall through.
  Tap({175, 50});
  EXPECT_EQ(Clicks("Low"), 0);

  Find<Button>("High")->SetEnabled(true);
  Find<Button>("High")->SetInteractable(false);
  Tap({300, 50});
  EXPECT_EQ(Clicks("High"), 0);
  Find<Button>("High")->SetInteractable(true);
  Tap({300, 50});
  EXPECT_EQ(Clicks("High"), 1);
}

TEST_F(Buttons, DisablingAButtonWhileItIsHeldCancelsTheClick) {
  Press({50, 50});
  Find<Button>("Low")->SetEnabled(false);
  Find<Button>("Low")->SetEnabled(true);
  Find<Button>("Low")->SetInteractable(false);
  Release({50, 50});
  EXPECT_EQ(Clicks("Low"), 0);
}

TEST_F(Buttons, HiddenButtonsScaledToNothingCannotBeHit) {
  engine->Find("High")->transform().SetLocalScale(glm::vec3(0.0f));
  Tap({175, 50});
  EXPECT_EQ(Clicks("Low"), 1) << "the hidden button no longer covers the one below";
  EXPECT_FALSE(engine::ui::ClickButton("High"));
  EXPECT_EQ(Clicks("High"), 0);
}

TEST_F(Buttons, ClickButtonPressesAtTheCentreThroughTheInputSystem) {
  // The count is read with no Frames call after it, so ClickButton must have carried the press and
  // release through by the time it returns.
  EXPECT_TRUE(engine::ui::ClickButton("Low"));
  EXPECT_EQ(Clicks("Low"), 1);
  EXPECT_FALSE(engine::ui::ClickButton("Nobody"));
  // Low's centre (100, 50) is not under High, so it is reachable; High's is (250, 50).
  EXPECT_TRUE(engine::ui::ClickButton("High"));
  EXPECT_EQ(Clicks("High"), 1);
}

TEST_F(Buttons, PressedAndHoverStatesFollowThePointerOnRealTime) {
  engine->Clock().timeScale = 0;  // a paused game still shows its buttons answering
  auto* low = Find<Button>("Low");
  input->ReleasePointer(PointerSource::None, {50, 50});
  Frames(1);
  EXPECT_TRUE(low->IsHovered());
  Press({50, 50});
  EXPECT_TRUE(low->IsPressed());
  EXPECT_FALSE(low->IsHovered());
  // Gives the press animation enough frames to reach its end. PressAmount runs from 0 at rest to 1
  // fully pressed, and scale and tint drop below 1 with it.
  Frames(10);
  EXPECT_FLOAT_EQ(low->PressAmount(), 1.0f);
  EXPECT_LT(low->CurrentScale(), 1.0f);
  EXPECT_LT(low->CurrentTint().r, 1.0f);
  Release({50, 50});
  Frames(10);
  EXPECT_FALSE(low->IsPressed());
  EXPECT_FLOAT_EQ(low->PressAmount(), 0.0f);
  EXPECT_FLOAT_EQ(low->CurrentScale(), 1.0f);
}

class Covering : public UiTest {};

TEST_F(Covering, APanelOverAButtonBlocksItUnlessItLetsThePointerThrough) {
  Screen(ButtonJson("Go", 0, 0) + R"(,
    {"name": "Panel", "components": [{"type": "RectTransform", "stretch": true}, {"type": "Image", "color": [0, 0, 0, 0.7]}]})");
  Count("Go");
  EXPECT_FALSE(engine::ui::ClickButton("Go"));
  // A backdrop faded out entirely lets taps through.
  Find<engine::ui::Image>("Panel")->SetAlpha(0);
  EXPECT_TRUE(engine::ui::ClickButton("Go"));
  // Each setting is put back before the next is tried, so a single cause lets the pointer through
  // each time: zero alpha, no raycast target, then a disabled image.
  Find<engine::ui::Image>("Panel")->SetAlpha(0.7f);
  Find<engine::ui::Image>("Panel")->SetRaycastTarget(false);
  EXPECT_TRUE(engine::ui::ClickButton("Go"));
  Find<engine::ui::Image>("Panel")->SetRaycastTarget(true);
  Find<engine::ui::Image>("Panel")->SetEnabled(false);
  EXPECT_TRUE(engine::ui::ClickButton("Go"));
  EXPECT_EQ(clicks["Go"], 3);
}

TEST_F(Covering, ALabelOrIconInsideAButtonPressesTheButton) {
  Screen(ButtonJson("Go", 0, 0, 400, 200, "", R"(
    {"name": "Icon", "components": [{"type": "RectTransform", "size": [80, 80]}, {"type": "Image", "shape": "Circle"}]},
    {"name": "Label", "components": [{"type": "RectTransform", "stretch": true},
                                     {"type": "Text", "text": "GO", "raycastTarget": true}]})"));
  Count("Go");
  Press({200, 100});  // on the icon and the label
  // The icon covers x 160..240, y 60..140 and the label the whole button, so the hit lands on a
  // child and the press is credited to the Button above it in the tree.
  EXPECT_EQ(ui->PressedButton(), Find<Button>("Go"));
  Release({200, 100});
  EXPECT_EQ(clicks["Go"], 1);
}

TEST_F(Covering, AHigherSortOrderCanvasIsOnTop) {
  // Created first, but sorted above the second.
  Build(R"({"name": "Top", "components": [{"type": "Canvas", "sortOrder": 5}],
            "children": [{"name": "Cover", "components": [{"type": "RectTransform", "stretch": true}, {"type": "Image"}]}]})");
  Screen(ButtonJson("Go", 0, 0));
  Count("Go");
  EXPECT_FALSE(engine::ui::ClickButton("Go"));
  EXPECT_EQ(ui->ElementAt({50, 50}), engine->Find("Cover"));
  engine->Find("Top")->GetComponent<engine::ui::Canvas>()->SetSortOrder(-1);
  EXPECT_TRUE(engine::ui::ClickButton("Go"));
}

TEST_F(Covering, AClickThatRemovesItsOwnButtonIsSafe) {
  Screen(ButtonJson("Start", 0, 0) + "," + ButtonJson("Under", 0, 0));
  auto* under = Find<Button>("Under");
  int ran = 0;
  // Under comes later in the list, so it lies on top of Start at the same spot. Its handler
  // changes the tree from inside the click, switching off its own object and destroying the
  // sibling.
  under->onClick.Add(this, [&] {
    ++ran;
    engine->Find("Under")->SetActive(false);  // as the start control does with its own tap
    engine->Destroy(engine->Find("Start"));
  });
  EXPECT_TRUE(engine::ui::ClickButton("Under"));
  EXPECT_EQ(ran, 1);
  Frames(2);
  EXPECT_EQ(engine->Find("Start"), nullptr);
}

}  // namespace
