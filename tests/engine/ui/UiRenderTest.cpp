#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "engine/render/Screenshot.h"
#include "engine/render/Texture.h"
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
    engine::WindowSettings settings;
    settings.size = {540, 960};
    settings.resizable = false;
    settings.vsync = false;
    window = engine::Window::Open(settings);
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

  // A frame after the one that lays the latest change out, with the fragments it shaded.
  engine::Image DrawFrameCountingShaded(GLuint64& shaded) {
    DrawFrame();
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, query);
    engine::Image frame = DrawFrame();
    glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &shaded);
    glDeleteQueries(1, &query);
    return frame;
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
  auto* label = engine->Find("Label")->GetComponent<engine::ui::RectTransform>();
  const glm::vec4 laidOut = label->ScreenBounds();
  auto* input = engine->Get<engine::InputSystem>();
  input->PressPointer(engine::PointerSource::Mouse, {270, 480});
  for (int i = 0; i < 10; ++i) DrawFrame();
  const engine::Image frame = DrawFrame();
  // The left edge moved inward (3% of 300 px each side) and the face is darker.
  EXPECT_TRUE(Near(frame.At(124, 480), kClear, 20));
  const glm::u8vec4 face = frame.At(150, 480);
  EXPECT_LT(face.r, 230);
  EXPECT_GT(face.r, 150);
  // Only the picture shrinks: the rects game code reads stay where the layout put them.
  EXPECT_EQ(label->ScreenBounds(), laidOut);
}

// A picture that is clear in its middle, as the red light's frame of the screen is,
// leaves the pixels over its middle unshaded and looks the same pixel for pixel, its
// edges on whole pixels or not, square or rounded and cut short by a fill amount.
TEST_F(UiRender, APictureClearInItsMiddleIsDrawnTheSameWithoutIt) {
  if (!epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query")) GTEST_SKIP() << "the driver counts no shading";
  // 32 texels a side, clear from texel 8 to texel 23 both ways, coloured so that the
  // filtering at the parts' edges would show.
  engine::Image picture(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const int edge = std::min(std::min(x, 31 - x), std::min(y, 31 - y));
      const auto alpha = static_cast<std::uint8_t>(edge < 8 ? 255 - 30 * edge : 0);
      picture.Set(x, y, {static_cast<std::uint8_t>(8 * x), static_cast<std::uint8_t>(8 * y), 200, alpha});
    }
  auto texture = std::make_shared<const engine::Texture>(std::move(picture));
  const glm::vec4 clearUv = glm::vec4(8.5f, 8.5f, 23.5f, 23.5f) / 32.0f;
  engine->Instantiate(
      *TemplateFrom("Ui/Framed", R"({"name": "Framed", "components": [{"type": "Canvas", "sortOrder": 9}],
    "children": [{"name": "Picture", "components": [{"type": "RectTransform", "size": [1000, 1400]},
      {"type": "Image", "color": [1, 1, 1, 0.9]}]}]})"));
  engine::GameObject* object = engine->Find("Picture");
  ASSERT_NE(object, nullptr);
  auto* image = object->GetComponent<engine::ui::Image>();

  auto* rect = object->GetComponent<engine::ui::RectTransform>();
  struct Case {
    const char* name;
    glm::vec2 offset;  // canvas units, 2 to a pixel
    engine::ui::ImageShape shape;
    float fill;
  };
  for (const Case& c : {Case{"on whole pixels", {0.0f, 0.0f}, engine::ui::ImageShape::Rect, 1.0f},
                        Case{"between pixels", {0.7f, 1.3f}, engine::ui::ImageShape::Rect, 1.0f},
                        Case{"rounded and part filled", {0.5f, 0.0f}, engine::ui::ImageShape::RoundedRect, 0.6f}}) {
    rect->SetAnchoredPosition(c.offset);
    image->SetShape(c.shape);
    image->SetCornerRadius(120.0f);
    image->SetFillAmount(c.fill);
    auto shadedFrame = [&](glm::vec4 clear, GLuint64& shaded) {
      image->SetTexture(texture, clear);
      return DrawFrameCountingShaded(shaded);
    };
    GLuint64 wholeShaded = 0, partedShaded = 0;
    const engine::Image whole = shadedFrame(glm::vec4(0.0f), wholeShaded);
    const engine::Image parted = shadedFrame(clearUv, partedShaded);
    int differing = 0;
    for (int y = 0; y < whole.Height(); ++y)
      for (int x = 0; x < whole.Width(); ++x) {
        differing += whole.At(x, y) != parted.At(x, y);
      }
    EXPECT_EQ(differing, 0) << c.name;
    // The clear middle is nearly half the picture's side each way: a fifth of its
    // 350 k pixels at half scale.
    EXPECT_GT(wholeShaded, partedShaded + 60'000) << c.name;
  }
  // The picture is drawn at all: its edge covers what is under it, its middle not.
  const engine::Image framed = DrawFrame();
  image->SetEnabled(false);
  const engine::Image bare = DrawFrame();
  EXPECT_NE(framed.At(270, 135), bare.At(270, 135));
  EXPECT_EQ(framed.At(270, 480), bare.At(270, 480));
}

// An edge glow worked out per pixel draws what the same glow as a filtered picture
// drew, within a level or two of 255, and leaves its clear middle unshaded.
TEST_F(UiRender, AnEdgeGlowLooksLikeItsPictureAndShadesOnlyItsBand) {
  if (!epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query")) GTEST_SKIP() << "the driver counts no shading";
  constexpr float kShare = 0.14f;
  constexpr int kTexels = 64;
  engine::Image picture(kTexels, kTexels);
  for (int y = 0; y < kTexels; ++y)
    for (int x = 0; x < kTexels; ++x) {
      const glm::vec2 uv = (glm::vec2(x, y) + 0.5f) / static_cast<float>(kTexels);
      const float edge = std::min(std::min(uv.x, 1.0f - uv.x), std::min(uv.y, 1.0f - uv.y));
      const float t = std::clamp(1.0f - edge / kShare, 0.0f, 1.0f);
      picture.Set(x, y, {255, 255, 255, static_cast<std::uint8_t>(std::lround(t * t * 255.0f))});
    }
  auto texture = std::make_shared<const engine::Texture>(std::move(picture), engine::Texture::Filter::Linear);
  engine->Instantiate(*TemplateFrom("Ui/Glow", R"({"name": "Glow", "components": [{"type": "Canvas", "sortOrder": 9}],
    "children": [{"name": "Frame", "components": [{"type": "RectTransform", "stretch": true},
      {"type": "Image", "color": [1, 0.16, 0.12, 0.85], "raycastTarget": false}]}]})"));
  engine::GameObject* object = engine->Find("Frame");
  ASSERT_NE(object, nullptr);
  auto* image = object->GetComponent<engine::ui::Image>();
  GLuint64 pictureShaded = 0, glowShaded = 0;
  image->SetTexture(texture);
  const engine::Image fromPicture = DrawFrameCountingShaded(pictureShaded);
  image->SetTexture(nullptr);
  image->SetEdgeGlow(kShare);
  const engine::Image fromGlow = DrawFrameCountingShaded(glowShaded);
  // Nearly everywhere within 3 levels. The picture differs where its texels cannot
  // follow the formula: within its first texel of the edge, which it holds below full
  // strength, and along the corners' diagonal creases, which its filtering softens.
  const glm::ivec2 size(fromGlow.Width(), fromGlow.Height());
  const glm::ivec2 rim = size / kTexels + 1;
  int largestInRim = 0, largestInside = 0, apartInside = 0;
  for (int y = 0; y < size.y; ++y)
    for (int x = 0; x < size.x; ++x) {
      int most = 0;
      for (int c = 0; c < 3; ++c)
        most = std::max(most, std::abs(int(fromGlow.At(x, y)[c]) - int(fromPicture.At(x, y)[c])));
      if (x < rim.x || y < rim.y || x >= size.x - rim.x || y >= size.y - rim.y) {
        largestInRim = std::max(largestInRim, most);
      } else {
        largestInside = std::max(largestInside, most);
        apartInside += most > 3;
      }
    }
  EXPECT_LE(largestInRim, 20);
  EXPECT_LE(largestInside, 12);
  EXPECT_LT(apartInside, size.x * size.y / 200);
  // Strong at the edge, clear in the middle, and the middle is not shaded.
  image->SetEnabled(false);
  const engine::Image bare = DrawFrame();
  EXPECT_NE(fromGlow.At(2, size.y / 2), bare.At(2, size.y / 2));
  EXPECT_EQ(fromGlow.At(size.x / 2, size.y / 2), bare.At(size.x / 2, size.y / 2));
  EXPECT_EQ(fromGlow.At(size.x / 4, size.y / 3), bare.At(size.x / 4, size.y / 3));
  EXPECT_LT(glowShaded, pictureShaded);
}

}  // namespace
