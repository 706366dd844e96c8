// The keyboard's and the controller's focus over a small screen of buttons: where
// Tab, Shift+Tab and the arrows take it, what Enter and the south button press, and
// where it goes when its button does.
#include <SDL2/SDL.h>

#include "tests/engine/ui/UiFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/NavigationKeys.h"

using namespace ui_test;
using engine::Key;
using engine::ui::Button;

namespace {

// Three rows, 300 units apart:
//   A  B* C        B is the main button
//   D  E  F        E greyed, F not focusable
//   G  H  I        G scaled to nothing, H under an image, I inactive
// so the focus can reach A, B, C and D only, in that reading order.
class Focus : public UiTest {
 protected:
  void SetUp() override {
    Screen(ButtonJson("A", 100, 100) + "," + ButtonJson("B", 400, 100, 200, 100, R"(, "focusFirst": true)") + "," +
           ButtonJson("C", 700, 100) + "," + ButtonJson("D", 100, 400) + "," +
           ButtonJson("E", 400, 400, 200, 100, R"(, "interactable": false)") + "," +
           ButtonJson("F", 700, 400, 200, 100, R"(, "focusable": false)") + "," + ButtonJson("G", 100, 700) + "," +
           ButtonJson("H", 400, 700) + "," + ButtonJson("I", 700, 700) + "," + R"({"name": "Cover", "components": [
             {"type": "RectTransform", "anchor": [0, 0], "pivot": [0, 0], "anchoredPosition": [350, 650],
              "size": [300, 200]}, {"type": "Image"}]})");
    engine->Find("G")->transform().SetLocalScale(glm::vec3(0.0f));
    engine->Find("I")->SetActive(false);
    for (const char* name : {"A", "B", "C", "D"}) Count(name);
    Frames(1);
  }
  // Takes key names separated by spaces, with S- in front for Shift, and plays them in order.
  void Taps(const std::string& keys) { testing_support::TapKeys(*engine, *input, keys); }
  // Changes the south button's state and runs one frame so that the UI sees it. A full press takes
  // two calls, true and then false, which lets a test look at the state in between.
  void Pad(bool down) {
    testing_support::PadButton(*input, SDL_CONTROLLER_BUTTON_A, down);
    Frames(1);
  }
  // Gives a name even when nothing has the focus, so a failed comparison prints readable text and
  // no null pointer is followed.
  std::string Focused() const {
    const Button* b = ui->Focus().Focused();
    return b ? b->gameObject().Name() : "none";
  }
  // Sums over all counted buttons, so a zero also rules out a click that landed on the wrong one.
  int Clicks() const {
    int n = 0;
    for (const auto& [name, count] : clicks) n += count;
    return n;
  }
};

struct KeysCase {
  const char* name;
  const char* keys;
  const char* focused;
};

class FocusKeys : public Focus, public ::testing::WithParamInterface<KeysCase> {};

// The first key only shows the ring on B, so every sequence really moves one step fewer than it
// has keys. "Tab S-Tab S-Tab S-Tab" goes B, A, D, C. "Down Down Right" goes B, then D because E
// and H are passed over, then back up to B because E and F are passed over too.
TEST_P(FocusKeys, MoveTheFocusAmongTheButtonsAPressCouldReach) {
  Taps(GetParam().keys);
  EXPECT_EQ(Focused(), GetParam().focused);
  EXPECT_TRUE(ui->Focus().IsShown());
  EXPECT_EQ(Clicks(), 0) << "moving the focus presses nothing";
}

using testing_support::PrintTo;

INSTANTIATE_TEST_SUITE_P(Sequences, FocusKeys,
                         ::testing::Values(KeysCase{"the first Tab only shows the main button", "Tab", "B"},
                                           KeysCase{"the first arrow only shows it too", "Down", "B"},
                                           KeysCase{"Tab reads a row left to right, then the next", "Tab Tab Tab", "D"},
                                           KeysCase{"Tab wraps after the last", "Tab Tab Tab Tab", "A"},
                                           KeysCase{"Shift Tab goes back and wraps", "Tab S-Tab S-Tab S-Tab", "C"},
                                           KeysCase{"arrows take the nearest that way", "Left Left", "A"},
                                           KeysCase{"arrows stop at the end of a row", "Right Right Right", "C"},
                                           KeysCase{"greyed and unfocusable buttons are passed over", "Down Down Right",
                                                    "B"},
                                           KeysCase{"hidden, covered and inactive ones too", "Down Down Down", "D"},
                                           KeysCase{"Up at the top stays", "Up Up", "B"}),
                         testing_support::NameOfRow{});

TEST_F(Focus, EnterAndTheSouthButtonPressTheFocusedButtonOnRelease) {
  Taps("Tab");
  input->PressKey(Key::Return);
  // Several frames with the key down show that holding neither clicks nor repeats.
  Frames(3);
  EXPECT_TRUE(Find<Button>("B")->IsHeldByFocus());
  EXPECT_GT(Find<Button>("B")->PressAmount(), 0.0f) << "drawn pressed while held";
  EXPECT_FALSE(Find<Button>("B")->IsPressed()) << "the pointer's own press is not claimed";
  EXPECT_EQ(Clicks(), 0);
  input->ReleaseKey(Key::Return);
  Frames(1);
  EXPECT_EQ(clicks["B"], 1);
  EXPECT_FALSE(Find<Button>("B")->IsHeldByFocus());

  // The ring is already showing, so this one key moves the focus from B to C at once.
  Taps("Right");
  Pad(true);
  EXPECT_EQ(clicks["C"], 0);
  Pad(false);
  EXPECT_EQ(clicks["C"], 1);

  // Down and up within one frame is a press too.
  input->PressKey(Key::Return);
  // No frame runs between the two calls, so the UI must notice the press from the key's events;
  // looking only at whether it is down would miss it.
  input->ReleaseKey(Key::Return);
  Frames(1);
  // One click came from the controller and one from this Enter.
  EXPECT_EQ(clicks["C"], 2);
}

TEST_F(Focus, APressClicksNothingWhenTheFocusMovesOffOrItIsCancelled) {
  Taps("Tab");
  input->PressKey(Key::Return);
  Frames(1);
  // Return is still down while the focus goes from B to C. The press belongs to B, so letting go
  // must click neither button.
  Taps("Right");
  input->ReleaseKey(Key::Return);
  Frames(1);
  EXPECT_EQ(Clicks(), 0) << "let go on C after pressing on B";

  input->PressKey(Key::Return);
  Frames(1);
  // The focus stays on C this time, so only the cancelled press can keep the release from
  // clicking.
  ui->Focus().CancelPress();
  input->ReleaseKey(Key::Return);
  Frames(1);
  EXPECT_EQ(Clicks(), 0) << "a control took the key";
}

TEST_F(Focus, TheMouseHidesTheRingAndTheFocusWaitsForTheKeys) {
  Frames(2);
  EXPECT_FALSE(ui->Focus().IsShown()) << "no ring before any navigation";
  // The first Right shows the ring on B and the second moves it to C.
  Taps("Right Right");
  ASSERT_TRUE(ui->Focus().IsShown());
  input->ReleasePointer(engine::PointerSource::None, {900, 1500});  // only moves the mouse
  Frames(1);
  EXPECT_FALSE(ui->Focus().IsShown());
  EXPECT_EQ(Focused(), "C") << "kept for the keys";
  // If this key moved as well, the focus would be on B.
  Taps("Left");
  EXPECT_EQ(Focused(), "C") << "the first key after the mouse only shows the ring again";

  // The point is clear of every button, so the click can only affect the ring.
  Press({950, 1550});
  Release({950, 1550});
  EXPECT_FALSE(ui->Focus().IsShown()) << "a click elsewhere hides it too";
  // Enter with the ring hidden shows it and presses where it is.
  Taps("Return");
  // Unlike Tab and the arrows, Return does not spend its first use on showing the ring: one tap
  // shows it and clicks C.
  EXPECT_TRUE(ui->Focus().IsShown());
  EXPECT_EQ(clicks["C"], 1);
}

TEST_F(Focus, WhenItsButtonGoesTheFocusGoesToTheMainButtonOrTheFirst) {
  Taps("Tab Right");
  ASSERT_EQ(Focused(), "C");
  // A comes first in reading order, so landing on B shows that the main button has priority over
  // it.
  engine->Find("C")->SetActive(false);
  Frames(1);
  EXPECT_EQ(Focused(), "B");
  // A greyed button loses the focus just as an inactive one does, and being the main button does
  // not save it.
  Find<Button>("B")->SetInteractable(false);
  Frames(1);
  EXPECT_EQ(Focused(), "A") << "no main button: the first in reading order";

  // A screen without buttons has no focus; one that opens later gets it on its main button.
  engine::GameObject* canvas = engine->Find("Canvas");
  // B must be able to take the focus again before the canvas returns, or the focus would fall to A
  // as it did above.
  Find<Button>("B")->SetInteractable(true);
  canvas->SetActive(false);
  Frames(1);
  EXPECT_EQ(Focused(), "none");
  EXPECT_FALSE(ui->Focus().IsShown());
  canvas->SetActive(true);
  Frames(1);
  EXPECT_EQ(Focused(), "B");
  EXPECT_TRUE(ui->Focus().IsShown()) << "navigation is still in use";
}

TEST_F(Focus, APanelOverTheScreenKeepsTheFocusAmongItsOwnButtons) {
  Taps("Tab");
  // The panel is a second canvas with a higher sort order, and its stretched image covers the
  // buttons below. The focus leaves B for the panel's own main button without a key being pressed.
  Screen(R"({"name": "Panel", "components": [{"type": "RectTransform", "stretch": true}, {"type": "Image"}],
             "children": [)" +
             ButtonJson("Ok", 200, 1000) + "," + ButtonJson("Cancel", 600, 1000, 200, 100, R"(, "focusFirst": true)") +
             "]}",
         R"(, "sortOrder": 5)");
  Frames(1);
  EXPECT_EQ(Focused(), "Cancel");
  // The ring is already up, so each Tab moves: Ok, Cancel, Ok. Down and Up then find nothing, as
  // both buttons share a row and the screen beneath is out of reach.
  Taps("Tab Tab Tab Down Up");
  EXPECT_EQ(Focused(), "Ok") << "only the panel's two buttons take turns";
}

TEST_F(Focus, LeftAndRightStepAControlThatTakesAValue) {
  std::vector<int> steps;
  // Having a listener on onStep is what makes B take Left and Right as -1 and +1 instead of
  // letting them move the focus.
  Find<Button>("B")->onStep.Add(this, [&steps](int step) { steps.push_back(step); });
  // Tab shows the ring on B, the next four keys become steps while the focus stays there, and Down
  // goes to D because E is greyed.
  Taps("Tab Left Right Left Left Down");
  EXPECT_EQ(steps, (std::vector<int>{-1, 1, -1, -1}));
  EXPECT_EQ(Focused(), "D") << "Up and Down still move the focus";
}

}  // namespace
