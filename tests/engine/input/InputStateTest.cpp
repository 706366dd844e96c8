/*
 * Checks how InputState turns raw input into what the game reads in a frame: edges that last one
 * frame, holds that last until release, and the source and position of the pointer. Most pointer
 * rules sit in a table of scripted frames, where BeginFrame clears the old edges, events are
 * injected, and the state is compared. Separate tests cover keys, window and pause events, capture
 * and restore, and SDL events, which must give the same results as direct injection. The last test
 * covers the process-wide quit flag set by signals.
 */
#include "engine/input/InputState.h"
#include "engine/input/QuitSignal.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>
#include "tests/support/CaseNames.h"

namespace engine {
namespace {

// One frame of a scripted run: what happens during the frame, then what the pointer
// must report at its end.
struct Frame {
  // Runs after BeginFrame, so the edges it causes belong to this frame.
  std::function<void(InputState&)> events;
  // down and up are edges seen at any moment of the frame, held is the state at its end. A quick
  // tap therefore reads down and up both true with held false.
  bool down, held, up;
};

// A named script of frames run on one InputState, so each frame builds on the state the earlier
// ones left behind.
struct PointerCase {
  // Used unchanged as the gtest name, so it may hold only letters, digits and underscores and must
  // be unique in the table.
  std::string name;
  std::vector<Frame> frames;
  bool screenPointer = false;  // check ScreenPointer() instead of Pointer()
  // Runs once before the first frame, for settings such as toggle mode. Null means the defaults
  // are used.
  std::function<void(InputState&)> setup = nullptr;
};

void Press(InputState& input) { input.InjectPointer(true, {10, 20}); }
void Release(InputState& input) { input.InjectPointer(false, {10, 20}); }
// A frame without input still needs a callable, because the test calls events unchecked and an
// empty std::function would throw.
void Nothing(InputState&) {}
void ToggleOn(InputState& input) { input.SetToggleToRun(true); }
void Hit(InputState& input, engine::Key key, bool down) { input.InjectKey(key, down); }

class PointerSemantics : public testing::TestWithParam<PointerCase> {};

TEST_P(PointerSemantics, ReportsEdgesAndHoldPerFrame) {
  InputState input;
  const PointerCase& script = GetParam();
  if (script.setup) script.setup(input);
  for (std::size_t i = 0; i < script.frames.size(); ++i) {
    // The order matters: clearing after the events would wipe out the very edges the row expects.
    input.BeginFrame();
    script.frames[i].events(input);
    // Read once after all the events of the frame, so the three checks look at the same moment.
    const PressState state = script.screenPointer ? input.ScreenPointer() : input.Pointer();
    EXPECT_EQ(state.down, script.frames[i].down) << "frame " << i;
    EXPECT_EQ(state.held, script.frames[i].held) << "frame " << i;
    EXPECT_EQ(state.up, script.frames[i].up) << "frame " << i;
  }
}

using testing_support::PrintTo;

// A frame reads {events, down, held, up}. The optional values after the frame list pick the screen
// pointer and a setup function. In the last row the run key is moved to Return, and Space must
// then do nothing.
INSTANTIATE_TEST_SUITE_P(
    Frames, PointerSemantics,
    testing::Values(
        PointerCase{"PressHoldRelease",
                    {{Press, true, true, false},
                     {Nothing, false, true, false},
                     {Release, false, false, true},
                     {Nothing, false, false, false}}},
        // A press and release inside one frame must not be lost.
        PointerCase{"TapWithinOneFrame",
                    {{[](InputState& in) {
                        // Both edges are kept although the pointer is up again at the end, so held
                        // stays false.
                        Press(in);
                        Release(in);
                      },
                      true, false, true},
                     {Nothing, false, false, false}}},
        PointerCase{"ReleaseAndPressAgainInOneFrame",
                    {{Press, true, true, false},
                     {[](InputState& in) {
                        // The pointer ends the frame down, so held is true together with both
                        // edges; a check of held alone would miss the new press.
                        Release(in);
                        Press(in);
                      },
                      true, true, true},
                     {Nothing, false, true, false}}},
        PointerCase{"RepeatedPressIsNoNewEdge",
                    {{Press, true, true, false},
                     {Press, false, true, false},
                     {Release, false, false, true},
                     {Release, false, false, false}}},
        // Space and the mouse make one hold: the crowd sees one press and one release.
        PointerCase{"SpaceAndMouseOverlap",
                    {{[](InputState& in) { in.InjectKey(Key::Space, true); }, true, true, false},
                     {Press, false, true, false},
                     {[](InputState& in) { in.InjectKey(Key::Space, false); }, false, true, false},
                     {Release, false, false, true}}},
        // Space never reaches the UI's pointer.
        PointerCase{"SpaceIsNotAScreenPress",
                    {{[](InputState& in) { in.InjectKey(Key::Space, true); }, false, false, false},
                     {Press, true, true, false},
                     {[](InputState& in) { in.InjectKey(Key::Space, false); }, false, true, false},
                     {Release, false, false, true}},
                    true},
        // Coming back to the window must not find the pointer stuck down.
        PointerCase{"FocusLossReleases",
                    {{Press, true, true, false},
                     {[](InputState& in) { in.InjectWindowEvent(WindowEvent::FocusLost); }, false, false, true},
                     {[](InputState& in) { in.InjectWindowEvent(WindowEvent::FocusGained); }, false, false, false}}},
        PointerCase{"TouchHoldsLikeTheMouse",
                    {{[](InputState& in) {
                        // Read through the screen pointer: unlike Space, a finger does reach the
                        // UI.
                        in.InjectPointer(true, {1, 1}, PointerSource::Touch);
                      },
                      true, true, false},
                     {[](InputState& in) {
                        in.InjectPointer(false, {1, 1}, PointerSource::Touch);
                      },
                      false, false, true}},
                    true},
        // Toggle to run: a press starts, letting go changes nothing, the next press stops.
        PointerCase{"ToggleStartsAndStopsOnPresses",
                    {{Press, true, true, false},
                     {Release, false, true, false},
                     {Nothing, false, true, false},
                     {Press, false, false, true},
                     {Release, false, false, false}},
                    false,
                    ToggleOn},
        PointerCase{"ToggleCountsAPressOfAnySourceOnce",
                    {{Press, true, true, false},
                     {[](InputState& in) { Hit(in, Key::Space, true); }, false, true, false},
                     {[](InputState& in) {
                        // The mouse started the run, and Space was added while the mouse was still
                        // down, so that was no new press. Now both are let go and the run goes on;
                        // only the next press, in the frame after, stops it.
                        Hit(in, Key::Space, false);
                        Release(in);
                      },
                      false, true, false},
                     {[](InputState& in) { Hit(in, Key::Space, true); }, false, false, true}},
                    false,
                    ToggleOn},
        PointerCase{"ToggleLetGoByTheGame",
                    {{Press, true, true, false},
                     {[](InputState& in) {
                        // The game ends the run itself, which gives an up edge. The toggle must be
                        // reset by this too: the next press has to start a run, not stop one.
                        Release(in);
                        in.ReleaseToggledPointer();
                      },
                      false, false, true},
                     {Press, true, true, false}},
                    false,
                    ToggleOn},
        // The hand on a button still clicks it as it goes down and up.
        PointerCase{"ToggleLeavesTheScreenPointerAlone",
                    {{Press, true, true, false}, {Release, false, false, true}},
                    true,
                    ToggleOn},
        PointerCase{"RemappedRunKeyHoldsInsteadOfSpace",
                    {{[](InputState& in) { Hit(in, Key::Space, true); }, false, false, false},
                     {[](InputState& in) { Hit(in, Key::Return, true); }, true, true, false},
                     {[](InputState& in) { Hit(in, Key::Return, false); }, false, false, true}},
                    false,
                    [](InputState& in) { in.SetRunKey(Key::Return); }}),
    [](const testing::TestParamInfo<PointerCase>& info) { return info.param.name; });

// The first source to press owns the hold: Space comes before the mouse, so PressedBy stays
// Keyboard while IsHeldBy answers true for both.
TEST(InputState, PressedByNamesTheSourceThatStartedTheHold) {
  InputState input;
  EXPECT_EQ(input.PressedBy(), PointerSource::None);
  input.InjectKey(Key::Space, true);
  input.InjectPointer(true, {5, 5}, PointerSource::Mouse);
  EXPECT_EQ(input.PressedBy(), PointerSource::Keyboard);
  EXPECT_TRUE(input.IsHeldBy(PointerSource::Keyboard));
  EXPECT_TRUE(input.IsHeldBy(PointerSource::Mouse));
  EXPECT_TRUE(input.KeyHeld(Key::Space));
  // Both sources must let go before the touch below can start a hold of its own and become its
  // owner.
  input.InjectKey(Key::Space, false);
  input.InjectPointer(false, {5, 5}, PointerSource::Mouse);
  input.BeginFrame();
  input.InjectPointer(true, {7, 8}, PointerSource::Touch);
  EXPECT_EQ(input.PressedBy(), PointerSource::Touch);
  EXPECT_EQ(input.PointerPosition(), glm::vec2(7, 8));
  // Pressing "the pointer" from the keyboard is Space, so the key state follows.
  input.InjectPointer(true, {0, 0}, PointerSource::Keyboard);
  EXPECT_TRUE(input.KeyDown(Key::Space));
  // A press from the keyboard has no place on the screen, so the {0, 0} passed with it is ignored
  // and the touch position stays.
  EXPECT_EQ(input.PointerPosition(), glm::vec2(7, 8));
}

// These keys are refused, and so is Unknown, which stands for no usable key. A refused call
// returns false and leaves the run key as it was, here Space.
TEST(InputState, TheRunKeyCannotTakeAFixedKey) {
  InputState input;
  for (engine::Key fixed : {Key::Escape, Key::R, Key::F1, Key::F11, Key::F12, Key::Unknown}) {
    EXPECT_FALSE(input.SetRunKey(fixed)) << KeyName(fixed);
    EXPECT_EQ(input.RunKey(), Key::Space);
  }
  // A held run key is let go when the key changes, so nothing stays stuck running.
  input.InjectKey(Key::Space, true);
  // Makes sure there is a hold to let go of; without it the checks after the change would prove
  // nothing.
  ASSERT_TRUE(input.Pointer().held);
  EXPECT_TRUE(input.SetRunKey(Key::W));
  EXPECT_FALSE(input.Pointer().held);
  // The forced release is reported as an ordinary up edge, so code that waits for the end of a run
  // still sees it.
  EXPECT_TRUE(input.Pointer().up);
}

// Capture turns one frame's input into a value, and Restore puts that value into a fresh
// InputState. Capturing again must give an equal value, and the usual queries must answer as they
// would have for the recorded input, edges included.
TEST(InputState, ACapturedFrameRestoresAsTheGameReadsIt) {
  InputState recorded;
  // Both numbers are exact in binary floating point, so the position can be compared for equality
  // after the round trip.
  recorded.InjectPointer(true, {12.5f, 40.25f});
  recorded.InjectKey(Key::Escape, true);
  const TickInput tick = recorded.Capture();

  InputState played;
  played.Restore(tick);
  EXPECT_EQ(played.Capture(), tick);
  EXPECT_TRUE(played.Pointer().down);
  EXPECT_TRUE(played.ScreenPointer().held);
  EXPECT_EQ(played.PressedBy(), PointerSource::Mouse);
  EXPECT_EQ(played.PointerPosition(), glm::vec2(12.5f, 40.25f));
  EXPECT_TRUE(played.KeyDown(Key::Escape));
}

// A key's down edge lasts until the next BeginFrame, while held lasts until the release.
TEST(InputState, KeysGoDownHoldAndUpPerFrame) {
  InputState input;
  input.InjectKey(Key::R, true);
  EXPECT_TRUE(input.KeyDown(Key::R));
  EXPECT_TRUE(input.KeyHeld(Key::R));
  EXPECT_FALSE(input.KeyDown(Key::Escape));
  input.BeginFrame();
  EXPECT_FALSE(input.KeyDown(Key::R));
  EXPECT_TRUE(input.KeyHeld(Key::R));
  input.InjectKey(Key::R, false);
  EXPECT_TRUE(input.KeyUp(Key::R));
  EXPECT_FALSE(input.KeyHeld(Key::R));
  // Unknown stands for all unmapped keys, so it must never read as held.
  input.InjectKey(Key::Unknown, true);
  EXPECT_FALSE(input.KeyHeld(Key::Unknown));
}

// Lost focus and a minimised window are two separate reasons to pause. The pause starts with the
// first and ends only when both are gone.
TEST(InputState, WindowEventsPauseOnceAndQuitStays) {
  InputState input;
  input.InjectWindowEvent(WindowEvent::FocusLost);
  input.InjectWindowEvent(WindowEvent::Minimized);
  EXPECT_TRUE(input.PauseStarted());
  EXPECT_TRUE(input.IsPaused());
  input.BeginFrame();
  // Focus back while still minimised: still paused, no edge.
  input.InjectWindowEvent(WindowEvent::FocusGained);
  EXPECT_FALSE(input.PauseStarted());
  EXPECT_FALSE(input.PauseEnded());
  EXPECT_TRUE(input.IsPaused());
  // This removes the last reason, so the end of the pause is reported now and not when focus came
  // back.
  input.InjectWindowEvent(WindowEvent::Restored);
  EXPECT_TRUE(input.PauseEnded());
  EXPECT_FALSE(input.IsPaused());

  input.BeginFrame();
  input.InjectWindowEvent(WindowEvent::Resized, {720, 1280});
  EXPECT_TRUE(input.Resized());
  EXPECT_EQ(input.WindowSize(), glm::ivec2(720, 1280));
  // Quit is not an edge: it survives BeginFrame, whereas the resize flag from the same frame is
  // cleared.
  input.InjectWindowEvent(WindowEvent::CloseRequested);
  input.BeginFrame();
  EXPECT_FALSE(input.Resized());
  EXPECT_TRUE(input.QuitRequested());
}

// Only the keycode is filled in, so the mapping has to work from it. A nonzero repeat marks the
// events SDL sends while a key is kept down.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.sym = key;
  event.key.repeat = repeat;
  return event;
}

// which names the mouse. SDL uses SDL_TOUCH_MOUSEID there for clicks it makes up from touches.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event event{};
  event.type = type;
  event.button.which = which;
  event.button.button = button;
  event.button.x = x;
  event.button.y = y;
  return event;
}

// SDL gives finger positions as fractions of the window, from 0 to 1, not in pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
  SDL_Event event{};
  event.type = type;
  event.tfinger.touchId = 1;
  event.tfinger.fingerId = finger;
  event.tfinger.x = x;
  event.tfinger.y = y;
  return event;
}

// Runs one InputState through keys, mouse, fingers and window events in turn. The parts depend on
// each other's state, so each must let go of what it pressed before the next starts.
TEST(InputState, SdlEventsMapOntoTheSameSemantics) {
  InputState input;
  // Needed before the touch events, whose fractions are scaled by this size: (0.5, 0.25) in 540 by
  // 960 gives (270, 240).
  input.SetWindowSize({540, 960});

  input.HandleSdlEvent(KeyEvent(SDL_KEYDOWN, SDLK_F11));
  EXPECT_TRUE(input.KeyDown(Key::F11));
  input.BeginFrame();
  // The key is still down from the last frame, so a repeat must not make a new down edge.
  input.HandleSdlEvent(KeyEvent(SDL_KEYDOWN, SDLK_F11, 1));  // auto-repeat
  EXPECT_FALSE(input.KeyDown(Key::F11));
  input.HandleSdlEvent(KeyEvent(SDL_KEYUP, SDLK_F11));
  EXPECT_TRUE(input.KeyUp(Key::F11));

  input.BeginFrame();
  input.HandleSdlEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 30, 40, 0, SDL_BUTTON_RIGHT));
  EXPECT_FALSE(input.Pointer().held) << "only the left button is the pointer";
  input.HandleSdlEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 30, 40, SDL_TOUCH_MOUSEID));
  EXPECT_FALSE(input.Pointer().held) << "mouse clicks SDL makes from touches are not counted twice";
  input.HandleSdlEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 30, 40));
  EXPECT_TRUE(input.Pointer().down);
  EXPECT_EQ(input.PointerPosition(), glm::vec2(30, 40));
  // The release falls in the same frame as the press, and its edge must still show.
  input.HandleSdlEvent(MouseButton(SDL_MOUSEBUTTONUP, 31, 41));
  EXPECT_TRUE(input.Pointer().up);

  // The first finger steers; a second finger is ignored until the first lifts.
  input.BeginFrame();
  input.HandleSdlEvent(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
  EXPECT_TRUE(input.ScreenPointer().down);
  EXPECT_EQ(input.PressedBy(), PointerSource::Touch);
  EXPECT_EQ(input.PointerPosition(), glm::vec2(270, 240));
  // The second finger lands and lifts while the first is down. Neither may move the pointer or end
  // the hold.
  input.HandleSdlEvent(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));
  input.HandleSdlEvent(Finger(SDL_FINGERUP, 8, 0.9f, 0.9f));
  EXPECT_TRUE(input.Pointer().held);
  EXPECT_EQ(input.PointerPosition(), glm::vec2(270, 240));
  input.HandleSdlEvent(Finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
  EXPECT_TRUE(input.Pointer().up);
  EXPECT_FALSE(input.Pointer().held);
  // Finger 8 was ignored a moment ago, but it is not barred: a new touch takes over once no finger
  // steers.
  input.HandleSdlEvent(Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f));
  EXPECT_TRUE(input.Pointer().held) << "after the first finger lifts, the next one steers";

  SDL_Event resized{};
  resized.type = SDL_WINDOWEVENT;
  resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  // For a size event data1 is the width and data2 the height.
  resized.window.data1 = 1080;
  resized.window.data2 = 1920;
  input.HandleSdlEvent(resized);
  EXPECT_EQ(input.WindowSize(), glm::ivec2(1080, 1920));

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  input.HandleSdlEvent(quit);
  EXPECT_TRUE(input.QuitRequested());
}

// Covers a letter, a digit, named keys and a function key. A keycode without a Key of its own,
// such as Caps Lock, gives Unknown instead of failing.
TEST(InputState, KeycodesMapToKeys) {
  EXPECT_EQ(KeyFromSdlKeycode(SDLK_r), Key::R);
  EXPECT_EQ(KeyFromSdlKeycode(SDLK_ESCAPE), Key::Escape);
  EXPECT_EQ(KeyFromSdlKeycode(SDLK_SPACE), Key::Space);
  EXPECT_EQ(KeyFromSdlKeycode(SDLK_F11), Key::F11);
  EXPECT_EQ(KeyFromSdlKeycode(SDLK_z), Key::Z);
  EXPECT_EQ(KeyFromSdlKeycode(SDLK_9), Key::Num9);
  EXPECT_EQ(KeyFromSdlKeycode(SDLK_CAPSLOCK), Key::Unknown);
  EXPECT_EQ(KeyName(Key::F11), "F11");
  EXPECT_EQ(KeyName(Key::R), "R");
}

// The flag belongs to the whole process, so it is cleared before the test and again at its end, to
// keep other tests from seeing a quit request.
TEST(QuitSignal, TerminationSetsTheFlagTheLoopReads) {
  QuitSignal::Clear();
  QuitSignal::Install();
  EXPECT_FALSE(QuitSignal::Requested());
  // raise returns only after the handler has run, so the flag can be read at once. Without Install
  // the signal's default action would end the test process.
  std::raise(SIGTERM);
  EXPECT_TRUE(QuitSignal::Requested());
  // Cleared in between, so that the next check can only pass through SIGINT.
  QuitSignal::Clear();
  std::raise(SIGINT);
  EXPECT_TRUE(QuitSignal::Requested());
  QuitSignal::Uninstall();
  QuitSignal::Clear();
}

}  // namespace
}  // namespace engine
