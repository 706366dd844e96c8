// Controllers plugged in and pulled out while the game runs, with SDL's virtual
// joystick standing in for a real one: SDL's own events open and close it, its south
// button runs the crowd through the input layer, and the game's pulses reach its motors.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/input/Gamepads.h"
#include "engine/input/InputState.h"
#include "engine/platform/Haptics.h"

namespace engine {
namespace {

// What the virtual controller's motors were last asked for.
struct Motors {
  int calls = 0;
  Uint16 low = 0;
  Uint16 high = 0;
};

int RecordRumble(void* userdata, Uint16 low, Uint16 high) {
  auto* motors = static_cast<Motors*>(userdata);
  ++motors->calls;
  motors->low = low;
  motors->high = high;
  return 0;
}

class GamepadsIntegration : public ::testing::Test {
 protected:
  ~GamepadsIntegration() override {
    if (_device >= 0) Unplug();
  }

  // A frame of the windowed program: SDL's events to the controllers, then to the input.
  void Frame() {
    input.BeginFrame();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      pads.Handle(event);
      input.HandleSdlEvent(event);
    }
  }

  void PlugIn() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Virtual pad";
    desc.userdata = &motors;
    desc.Rumble = RecordRumble;
    _device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(_device, 0) << SDL_GetError();
    Frame();
    _stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(_device));
  }

  void Unplug() {
    SDL_JoystickDetachVirtual(_device);
    _device = -1;
    _stick = nullptr;
    Frame();
  }

  void South(bool down) {
    ASSERT_NE(_stick, nullptr) << "the controller was not opened";
    SDL_JoystickSetVirtualButton(_stick, SDL_CONTROLLER_BUTTON_A, down ? SDL_PRESSED : SDL_RELEASED);
    Frame();
  }

  Gamepads pads;  // starts SDL's controller subsystem before anything is plugged in
  InputState input;
  Motors motors;

 private:
  int _device = -1;
  SDL_Joystick* _stick = nullptr;
};

TEST_F(GamepadsIntegration, PluggedInDuringPlayItRunsAndPulledOutWhileHeldItLetsGo) {
  Frame();
  ASSERT_FALSE(pads.AnyConnected());
  PlugIn();
  ASSERT_EQ(pads.Count(), 1);

  South(true);
  EXPECT_TRUE(input.Pointer().down);
  EXPECT_TRUE(input.KeyHeld(Key::PadSouth)) << "the south button also presses the focused button";
  Frame();
  EXPECT_TRUE(input.Pointer().held);

  Unplug();
  EXPECT_EQ(pads.Count(), 0);
  EXPECT_FALSE(input.Pointer().held) << "a controller pulled out mid-run does not leave the crowd running";
  EXPECT_FALSE(input.KeyHeld(Key::PadSouth));

  PlugIn();
  ASSERT_EQ(pads.Count(), 1) << "plugged in again, without a restart";
  South(true);
  EXPECT_TRUE(input.Pointer().down);
  South(false);
  EXPECT_TRUE(input.Pointer().up);
}

TEST_F(GamepadsIntegration, TheGamesPulsesRumbleAConnectedControllerOnlyWhileHapticsAreOn) {
  Haptics haptics;
  haptics.SetRumble([this](const HapticPulse& pulse) { pads.Rumble(pulse); });
  haptics.HeavyImpact();  // nothing plugged in: goes nowhere

  PlugIn();
  ASSERT_EQ(motors.calls, 0);
  haptics.HeavyImpact();
  ASSERT_EQ(motors.calls, 1);
  const Uint16 heavy = motors.low;
  EXPECT_EQ(motors.high, heavy);
  haptics.Selection();
  ASSERT_EQ(motors.calls, 2);
  EXPECT_GT(motors.low, 0);
  EXPECT_LT(motors.low, heavy) << "a selection is a lighter tick than an impact";

  haptics.SetHapticsEnabled(false);
  haptics.HeavyImpact();
  EXPECT_EQ(motors.calls, 2) << "the vibration switch turns the rumble off too";
}

}  // namespace
}  // namespace engine
