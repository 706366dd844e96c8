// The input step of the frame: what arrives between frames is this frame's input,
// for every component alike, whether it came from SDL or from code.
#include "engine/input/InputSystem.h"

#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

using testing_support::EngineTest;

// Writes what the facade says in Update, one letter per frame: D down, H held, U up.
class PointerReader : public Component {
  ENGINE_COMPONENT(PointerReader)
 public:
  std::vector<std::string> frames;
  void Update() override {
    std::string s;
    if (Input::PointerDown()) s += "D";
    if (Input::PointerHeld()) s += "H";
    if (Input::PointerUp()) s += "U";
    if (Input::ScreenPointerDown() || Input::ScreenPointerHeld()) s += "s";  // the UI would see it
    if (Input::KeyDown(Key::R)) s += "R";
    frames.push_back(s.empty() ? "-" : s);
  }
};

class InputSystemTest : public EngineTest {
 protected:
  InputSystemTest() : input(engine->Add<engine::InputSystem>()) {
    auto* go = engine->CreateGameObject("Reader");
    reader = go->AddComponent<PointerReader>();
    Frames(1);  // the reader starts
    reader->frames.clear();
  }
  InputSystem& input;
  PointerReader* reader = nullptr;
};

SDL_Event MouseButton(bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 100;
  e.button.y = 200;
  return e;
}

TEST_F(InputSystemTest, WhatArrivesBetweenFramesIsThatFramesInput) {
  input.PressPointer();
  Frames(3);
  input.ReleasePointer();
  Frames(2);
  // A tap inside one frame is seen whole: down and up, never held.
  input.PressPointer();
  input.ReleasePointer();
  Frames(1);
  EXPECT_EQ(reader->frames, (std::vector<std::string>{"DHs", "Hs", "Hs", "U", "-", "DUs"}));
}

TEST_F(InputSystemTest, SdlEventsAndCodePressesShareOneQueue) {
  input.FeedSdlEvent(MouseButton(true));
  Frames(1);
  EXPECT_TRUE(Input::PressedByRealPointer());
  EXPECT_EQ(Input::PointerPosition(), glm::vec2(100, 200));
  // Space joins the mouse's hold without a second down; the hold ends with the last one.
  input.PressKey(Key::Space);
  input.FeedSdlEvent(MouseButton(false));
  Frames(1);
  input.ReleaseKey(Key::Space);
  input.PressKey(Key::R);
  Frames(1);
  EXPECT_EQ(reader->frames, (std::vector<std::string>{"DHs", "H", "UR"}));
}

TEST_F(InputSystemTest, SpaceRunsTheCrowdButNeverPressesTheScreen) {
  input.PressPointer(PointerSource::Keyboard);
  Frames(1);
  EXPECT_FALSE(Input::PressedByRealPointer());
  EXPECT_TRUE(Input::KeyHeld(Key::Space));
  input.ReleasePointer(PointerSource::Keyboard);
  Frames(1);
  EXPECT_EQ(reader->frames, (std::vector<std::string>{"DH", "U"}));
}

TEST(InputFacade, WithoutAnInputSystemNothingIsPressed) {
  EXPECT_FALSE(Input::PointerHeld());  // no engine at all
  Engine engine;
  EXPECT_EQ(Input::System(), nullptr);
  EXPECT_FALSE(Input::PointerDown() || Input::PointerHeld() || Input::KeyDown(Key::Escape));
  EXPECT_EQ(&engine.Add<engine::InputSystem>(), &engine.Add<engine::InputSystem>()) << "installed once";
}

}  // namespace
}  // namespace engine
