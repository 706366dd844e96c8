// The window's hand-over of a frame to the driver's drawing threads, on a real GL
// context (the offscreen driver): a frame sent is drawn while the caller goes on, its
// fence says when, and showing it leaves nothing in flight.
#include "engine/render/Window.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>

namespace engine {
namespace {

using std::chrono::steady_clock;

TEST(WindowRender, AFrameSentReportsItselfDrawnAndShowingItLeavesNothingInFlight) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  WindowSettings settings;
  settings.size = {180, 320};
  settings.vsync = false;
  auto window = Window::Open(settings);
  if (!window) GTEST_SKIP() << "no GL 3.3 context";

  EXPECT_TRUE(window->WaitForSent(steady_clock::time_point{})) << "nothing sent: nothing to wait for";
  for (const auto& [red, green] : {std::array{1.0f, 0.0f}, std::array{0.0f, 1.0f}}) {
    glClearColor(red, green, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    window->SendFrame();
    // A cleared frame of 180x320 is drawn long before this; a fence that never
    // signalled would leave every frame of the game late.
    EXPECT_TRUE(window->WaitForSent(steady_clock::now() + std::chrono::seconds(10)));
    std::array<unsigned char, 4> pixel{};
    glReadPixels(90, 160, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    EXPECT_EQ(pixel[0], red > 0 ? 255 : 0);
    EXPECT_EQ(pixel[1], green > 0 ? 255 : 0);
    window->SwapBuffers();
    EXPECT_TRUE(window->WaitForSent(steady_clock::time_point{})) << "a frame shown is no longer in flight";
  }
}

}  // namespace
}  // namespace engine
