#include <stdlib.h>

#include <set>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "engine/render/Screenshot.h"
#include "engine/render/Window.h"
#include "tests/engine/ui/UiFixture.h"

using namespace testing_support;

namespace {

// Draws a screen canvas into an offscreen GL window (540x960, half the reference
// size) and reads the pixels back.
class UiRender : public EngineTest {
 protected:
  static constexpr glm::u8vec4 kClear{40, 60, 90, 255};

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    window = engine::Window::Open({.size = {540, 960}, .resizable = false, .vsync = false});
    ASSERT_NE(window, nullptr) << "no GL window: " << SDL_GetError();
    engine::RegisterUiComponents(engine->Registry());
    engine->Add<engine::ui::UiSystem>(window.get());
    auto tpl = TemplateFrom("Ui/Menu", R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Bar", "components": [
        {"type": "RectTransform", "anchor": [0.5, 0], "pivot": [0.5, 0], "anchoredPosition": [0, 200], "size": [800, 60]},
        {"type": "Image", "color": [0.3, 0.9, 0.4], "shape": "RoundedRect", "cornerRadius": 30, "fillAmount": 0.5}]},
      {"name": "Play", "components": [
        {"type": "RectTransform", "size": [600, 200]},
        {"type": "Image", "color": [1, 0.78, 0.2], "shape": "RoundedRect", "cornerRadius": 40,
         "shadowBlur": 16, "shadowOffset": [0, 12], "shadowColor": [0, 0, 0, 0.6]},
        {"type": "Button"}],
       "children": [{"name": "Label", "components": [{"type": "RectTransform", "stretch": true},
         {"type": "Text", "text": "PLAY", "fontSize": 90, "outlineWidth": 6}]}]}]})");
    engine->Instantiate(*tpl);
  }
  void TearDown() override {
    engine.reset();  // the interface's GL objects go while the context is still there
    window.reset();
  }

  engine::Image DrawFrame() {
    glClearColor(kClear.r / 255.f, kClear.g / 255.f, kClear.b / 255.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Frames(1);
    return engine::Screenshot::Capture(window->DrawableSize());
  }
  static bool Near(glm::u8vec4 a, glm::u8vec4 b, int tolerance = 6) {
    for (int i = 0; i < 3; ++i)
      if (std::abs(int(a[i]) - int(b[i])) > tolerance) return false;
    return true;
  }

  std::unique_ptr<engine::Window> window;
};

TEST_F(UiRender, DrawsARoundedButtonWithItsLabelShadowAndAHalfFilledBar) {
  const engine::Image frame = DrawFrame();
  ASSERT_EQ(frame.Width(), 540);
  std::set<uint32_t> colours;
  for (int y = 0; y < frame.Height(); y += 3)
    for (int x = 0; x < frame.Width(); x += 3) {
      const glm::u8vec4 p = frame.At(x, y);
      colours.insert(p.r << 16 | p.g << 8 | p.b);
    }
  EXPECT_GT(colours.size(), 20u) << "the frame is empty or uniform";

  const glm::u8vec4 gold{255, 199, 51, 255};
  // The button spans x 120..420, y 430..530 at half scale: gold inside, clear beside.
  EXPECT_TRUE(Near(frame.At(140, 480), gold)) << glm::ivec4(frame.At(140, 480)).r;
  EXPECT_TRUE(Near(frame.At(100, 480), kClear));
  // Its rounded corner leaves the very corner pixel clear.
  EXPECT_TRUE(Near(frame.At(121, 431), kClear, 40));
  // The white label sits in the middle, with its dark outline around it.
  int white = 0, dark = 0;
  for (int y = 440; y < 520; ++y)
    for (int x = 180; x < 360; ++x) {
      const glm::u8vec4 p = frame.At(x, y);
      if (p.r > 235 && p.g > 235 && p.b > 235) ++white;
      if (p.r < 50 && p.g < 50 && p.b < 50) ++dark;
    }
  EXPECT_GT(white, 300);
  EXPECT_GT(dark, 100);
  // The soft shadow darkens the background just under the button.
  const glm::u8vec4 under = frame.At(270, 534);
  EXPECT_LT(under.r + under.g + under.b, kClear.r + kClear.g + kClear.b - 20);

  // The bar (x 70..470, y 100..130) is drawn over its left half only.
  const glm::u8vec4 green{77, 230, 102, 255};
  EXPECT_TRUE(Near(frame.At(150, 115), green));
  EXPECT_TRUE(Near(frame.At(400, 115), kClear));
}

TEST_F(UiRender, APressedButtonIsDrawnSmallerAndDarker) {
  DrawFrame();
  auto* input = engine->Get<engine::InputSystem>();
  input->PressPointer(engine::PointerSource::Mouse, {270, 480});
  for (int i = 0; i < 10; ++i) DrawFrame();
  const engine::Image frame = DrawFrame();
  // The left edge moved inward (3% of 300 px each side) and the face is darker.
  EXPECT_TRUE(Near(frame.At(124, 480), kClear, 20));
  const glm::u8vec4 face = frame.At(150, 480);
  EXPECT_LT(face.r, 230);
  EXPECT_GT(face.r, 150);
}

}  // namespace
