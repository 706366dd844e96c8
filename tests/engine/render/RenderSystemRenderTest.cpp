// The whole drawing path on a real GL context (the offscreen driver): content, render
// components, the render system, the renderer, a screenshot of the back buffer.
#include "engine/render/RenderSystem.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/Canvas2D.h"
#include "engine/render/GpuCache.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Window.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

// PixelOf projects onto this same size, so its results can be used directly as image coordinates.
constexpr glm::ivec2 Size{180, 320};  // portrait, small enough for a software rasteriser

// What the interface does after the world: draws over part of the frame without clearing.
// Draws in the interface's slot, after the world.
class OverlayProbe final : public Subsystem {
 public:
  static constexpr engine::SubsystemSlot kSlot = engine::SubsystemSlot::Interface;
  void Render() override {
    // glClear ignores the viewport but obeys the scissor box. Without this test enabled the clear
    // would wipe out the whole world picture.
    glEnable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom, so the top 20 rows start at 320 - 20 = 300. In the captured
    // image, which counts from the top, the same square covers rows 0 to 19.
    glScissor(0, Size.y - 20, 20, 20);  // the top-left corner
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // GL state outlives the call, and a scissor left on would clip whatever is drawn next.
    glDisable(GL_SCISSOR_TEST);
  }
};

// Tests find these objects by name and count them, so changes here affect the expected numbers.
// Only Left has a face, and only Left and Right cast shadows. Far stands beyond the fog's end of
// 60 but inside the camera's far plane of 200, so it is drawn in full fog.
constexpr const char* Scene = R"({"name": "Scene", "children": [
  {"name": "Camera", "transform": {"position": [0, 5, -7], "rotation": [22, 0, 0]},
   "components": [{"type": "Camera", "fieldOfView": 55, "far": 200}]},
  {"name": "Sun", "transform": {"rotation": [50, -30, 0]}, "components": [{"type": "DirectionalLight"}]},
  {"name": "Fog", "components": [{"type": "Fog", "color": [0.95, 0.85, 0.72], "start": 15, "end": 60}]},
  {"name": "Ground", "components": [{"type": "MeshRenderer", "mesh": "plane", "size": [40, 0, 300],
     "material": {"asset": "Materials/Sand"}}]},
  {"name": "Left", "transform": {"position": [-1.2, 0.6, 3]},
   "components": [{"type": "MeshRenderer", "mesh": "roundedbox", "size": [0.8, 1.2, 0.6],
     "material": {"asset": "Materials/Crowd"}, "shadow": true, "face": true}]},
  {"name": "Right", "transform": {"position": [1.2, 0.6, 3]},
   "components": [{"type": "MeshRenderer", "mesh": "roundedbox", "size": [0.8, 1.2, 0.6],
     "material": {"asset": "Materials/Crowd"}, "shadow": true}]},
  {"name": "Far", "transform": {"position": [0, 4, 150]},
   "components": [{"type": "MeshRenderer", "mesh": "box", "size": [30, 8, 2], "material": {"asset": "Materials/Crowd"}}]},
  {"name": "Splash", "transform": {"position": [0, 0.01, 5]},
   "components": [{"type": "SpriteRenderer", "sprite": "splash", "color": [0.8, 0.1, 0.15], "size": [1.5, 1.5]}]},
  {"name": "Sparks", "transform": {"position": [0, 1, 4]},
   "components": [{"type": "ParticleSystem", "count": 30, "playOnAwake": true, "startColor": [1, 0.8, 0.1]}]}
]})";

// Joins a real window and GL context to the engine fixture. The constructor opens the window and
// writes the materials, SetUp adds the render system, and each test then loads the scene and reads
// back frames.
class RenderSystemRender : public testing_support::EngineTest {
 protected:
  RenderSystemRender() {
    // Must be set before the window is opened, because SDL picks its video driver when it starts
    // up.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowSettings settings;
    settings.size = Size;
    settings.vsync = false;
    window = Window::Open(settings);
    RegisterRenderComponents(engine->Registry());
    content.Write("Materials/Sand.json", R"({"shader": "ground", "_Color": [0.93, 0.80, 0.58]})");
    content.Write("Materials/Crowd.json", R"({"_Color": [0.10, 0.65, 0.65]})");
  }
  // The order is spelled out because the default is wrong here: members of this class are
  // destroyed before those of its base, so the window would go before the engine that draws into
  // it.
  ~RenderSystemRender() override {
    engine.reset();  // GL objects go while the context still exists
    window.reset();
  }

  void SetUp() override {
    // Checked here and not in the constructor, since a fatal assertion has to return and stops the
    // test only from SetUp or the test body.
    ASSERT_TRUE(window) << "no GL 3.3 context with the offscreen driver";
    // The engine owns the render system, and this pointer is only a view of it. The system is
    // handed the window by reference, so the window must outlive it.
    system = &engine->Add<RenderSystem>(*window);
  }

  // Returns the root, whose destruction takes the whole scene with it.
  GameObject* LoadScene() {
    auto tpl = TemplateFrom("Prefabs/RenderScene", Scene);
    return engine->Instantiate(*tpl);
  }

  // One frame, read back before any swap.
  Image Frame() {
    Frames(1);
    return Screenshot::Capture(window->DrawableSize());
  }

  // Finds where an object's centre appears, so tests need no hard-coded pixels. It needs a loaded
  // scene with an active camera, and the fractions are cut off to give whole pixels.
  glm::ivec2 PixelOf(const std::string& name) {
    GameObject* go = engine->Find(name);
    const glm::vec3 p = Camera::Main(*engine)->WorldToScreenPoint(go->transform().Position(), glm::vec2(Size));
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
  }

  // Distance between colours with channels from 0 to 1, alpha ignored. Black to white is about
  // 1.73, so a limit of 0.06 is a close match.
  static float Distance(glm::u8vec4 a, glm::vec3 b) { return glm::distance(glm::vec3(a) / 255.0f, b); }

  std::unique_ptr<Window> window;
  RenderSystem* system = nullptr;
};

TEST_F(RenderSystemRender, DrawsALitFoggedSceneThatIsNeitherEmptyNorUniform) {
  LoadScene();
  const Image image = Frame();
  ASSERT_EQ(image.Width(), Size.x);
  ASSERT_EQ(image.Height(), Size.y);
  std::set<std::uint32_t> colours;
  for (int y = 0; y < image.Height(); y += 2)
    for (int x = 0; x < image.Width(); x += 2) {
      const glm::u8vec4 c = image.At(x, y);
      colours.insert(c.r << 16 | c.g << 8 | c.b);
    }
  EXPECT_GT(colours.size(), 50u) << "lighting, fog and shapes give many shades";

  const glm::vec3 teal{0.10f, 0.65f, 0.65f};
  const glm::vec3 fog{0.95f, 0.85f, 0.72f};
  const glm::u8vec4 near = image.At(PixelOf("Left").x, PixelOf("Left").y);
  EXPECT_GT(near.g, near.r + 40) << "the crowd colour, lit";
  EXPECT_LT(Distance(near, teal), 0.35f);
  const glm::u8vec4 far = image.At(PixelOf("Far").x, PixelOf("Far").y);
  EXPECT_LT(Distance(far, fog), 0.06f) << "far away, the same material melts into the fog";
  EXPECT_LT(Distance(image.At(Size.x / 2, 2), fog), 0.02f) << "the sky is the fog colour";

  // Both crowd boxes share one batch, drawn in one call although their triangles are
  // both flat and curved; the ground, the boxes (the wall and the eyes), the sparks,
  // the shadows and the splash add one call each.
  const RenderStats& stats = system->Stats();
  EXPECT_GE(stats.instances, 2 + 1 + 2 + 2 + 1 + 30);
  EXPECT_LE(stats.drawCalls, 7);
}

TEST_F(RenderSystemRender, ChangingASharedMaterialRecoloursEveryObjectDrawnWithIt) {
  LoadScene();
  // Drawn once before the change, so that anything the renderer keeps from the first frame would
  // show up as a stale colour in the second.
  Frame();
  engine->Resources().Load<Material>("Materials/Crowd")->SetColor({0.85f, 0.10f, 0.15f, 1.0f});
  const Image image = Frame();
  for (const char* name : {"Left", "Right"}) {
    const glm::u8vec4 c = image.At(PixelOf(name).x, PixelOf(name).y);
    EXPECT_GT(c.r, c.g + 60) << name << " turned crimson";
  }
}

TEST_F(RenderSystemRender, LaterSubsystemsDrawOnTopOfTheWorld) {
  engine->Add<OverlayProbe>();
  LoadScene();
  const Image image = Frame();
  EXPECT_EQ(image.At(5, 5), glm::u8vec4(255, 0, 255, 255)) << "the overlay survives to the end of the frame";
  // The opposite top corner lies outside the 20 pixel square, which proves that the overlay
  // covered only its own part.
  EXPECT_NE(image.At(Size.x - 5, 5), glm::u8vec4(255, 0, 255, 255));
}

TEST_F(RenderSystemRender, WithoutACameraTheFrameIsClearedToTheBackground) {
  system->SetDefaultBackground({0.2f, 0.4f, 0.6f, 1.0f});
  // No scene is loaded, so there is no main camera. The frame must still be cleared, or old
  // contents of the buffer would remain.
  const Image image = Frame();
  EXPECT_LT(Distance(image.At(Size.x / 2, Size.y / 2), {0.2f, 0.4f, 0.6f}), 0.01f);
  EXPECT_EQ(system->Stats().drawCalls, 0);
}

TEST_F(RenderSystemRender, AWorldDrawnAtFewerPixelsFillsTheWindowUnderAFullSizeOverlay) {
  engine->Add<OverlayProbe>();
  LoadScene();
  const Image full = Frame();
  EXPECT_EQ(system->Stats().resolution, Size) << "full size unless asked";
  // The request lies below the smallest scale allowed and is raised to it, as the comparison with
  // MinResolutionScale shows.
  system->GetRenderer().SetResolutionScale(0.1f);  // held to half the pixels
  const Image half = Frame();
  const glm::ivec2 drawn = system->Stats().resolution;
  EXPECT_EQ(drawn, glm::ivec2(glm::ceil(glm::vec2(Size) * Renderer::MinResolutionScale)));
  // The window has 180 x 320 = 57600 pixels, so the world must keep at least 28800. Rounding each
  // side up keeps the product from slipping below half.
  EXPECT_GE(drawn.x * drawn.y * 2, Size.x * Size.y);
  ASSERT_EQ(half.Width(), Size.x);
  ASSERT_EQ(half.Height(), Size.y);
  EXPECT_EQ(half.At(5, 5), glm::u8vec4(255, 0, 255, 255)) << "the overlay on top, at its full size";
  // The same picture, coarser: the crowd where it was, the sky the fog's colour to the edges.
  for (const glm::ivec2 p :
       {PixelOf("Left"), PixelOf("Right"), glm::ivec2(Size.x - 3, 3), glm::ivec2(Size.x - 2, Size.y - 2)})
    EXPECT_LT(glm::distance(glm::vec3(full.At(p.x, p.y)), glm::vec3(half.At(p.x, p.y))) / 255.0f, 0.08f)
        << p.x << "," << p.y;
  // Back at full scale the pixel must match exactly, so nothing of the reduced path may linger in
  // the renderer.
  system->GetRenderer().SetResolutionScale(1.0f);
  EXPECT_EQ(Frame().At(PixelOf("Left").x, PixelOf("Left").y), full.At(PixelOf("Left").x, PixelOf("Left").y));
}

// Building the programs ahead for the picture not drawn draws nothing anyone sees: a run
// that starts at full size and one that starts at fewer pixels, each after two frames
// without a world, draw their frames as they do without it, pixel for pixel, with the
// same counts.
TEST_F(RenderSystemRender, WarmingAheadLeavesEveryFrameAsItWas) {
  struct Drawn {
    Image image;
    RenderStats stats;
  };
  auto run = [&](bool warm, std::span<const float> scales) {
    engine.reset();  // the same scene from its first frame
    engine = std::make_unique<Engine>();
    engine->Resources().SetRoots({content.Path()});
    RegisterRenderComponents(engine->Registry());
    system = &engine->Add<RenderSystem>(*window);
    engine->Add<OverlayProbe>();
    system->GetRenderer().SetWarmAhead(warm);
    std::vector<Drawn> frames;
    for (int i = 0; i < 2; ++i) {  // a loading screen: nothing to look through
      Image image = Frame();
      frames.push_back({std::move(image), system->Stats()});
    }
    LoadScene();
    engine->Find("Sparks")->SetActive(false);  // sparks fly at random
    for (const float scale : scales) {
      system->GetRenderer().SetResolutionScale(scale);
      Image image = Frame();
      frames.push_back({std::move(image), system->Stats()});
    }
    return frames;
  };
  constexpr std::array<float, 4> FullFirst{1.0f, 1.0f, 0.1f, 1.0f};
  constexpr std::array<float, 4> SmallerFirst{0.1f, 0.1f, 1.0f, 0.1f};
  for (const std::span<const float> scales :
       {std::span<const float>(FullFirst), std::span<const float>(SmallerFirst)}) {
    const std::vector<Drawn> plain = run(false, scales);
    const std::vector<Drawn> warmed = run(true, scales);
    ASSERT_EQ(plain.size(), warmed.size());
    EXPECT_NE(plain[3].image.Pixels(), plain[4].image.Pixels()) << "both sizes are drawn";
    for (std::size_t i = 0; i < plain.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "starting at " << scales[0] << ", frame " << i);
      EXPECT_TRUE(plain[i].image.Pixels() == warmed[i].image.Pixels());
      EXPECT_EQ(plain[i].stats.drawCalls, warmed[i].stats.drawCalls);
      EXPECT_EQ(plain[i].stats.stateChanges, warmed[i].stats.stateChanges);
      EXPECT_EQ(plain[i].stats.instances, warmed[i].stats.instances);
      EXPECT_EQ(plain[i].stats.triangles, warmed[i].stats.triangles);
      EXPECT_EQ(plain[i].stats.resolution, warmed[i].stats.resolution);
    }
  }
}

TEST_F(RenderSystemRender, AnUploadedPictureLeavesTheCpuAndIsDrawnAgainForAnotherCache) {
  const auto texture = std::make_shared<const Texture>([] { return Texture::SoftDiscImage(16); });
  const Image expected = texture->GetImage();
  for (int cache = 0; cache < 2; ++cache) {
    GpuCache gpu;
    const unsigned name = gpu.Get(texture);
    ASSERT_NE(name, 0u);
    EXPECT_FALSE(texture->HoldsPixels()) << "the GPU holds the picture now";
    Image uploaded(16, 16);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, uploaded.Pixels().data());
    EXPECT_EQ(uploaded.Pixels(), expected.Pixels()) << "cache " << cache;
  }
}

// A white picture kept by the GPU as its alpha alone holds one byte a pixel at every
// level, and draws, at its size and smaller (from its mipmaps), as its four channels do.
TEST_F(RenderSystemRender, AWhitePictureKeptAsItsAlphaDrawsAsItsFourChannels) {
  Image image(37, 22);  // odd sides, for the smaller levels' rounding
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) image.Set(x, y, {255, 255, 255, static_cast<uint8_t>(x * 29 + y * 53)});
  const auto rgba = std::make_shared<const Texture>(image);
  const auto alpha = std::make_shared<const Texture>(image, Texture::Filter::Linear, Texture::Format::WhiteAlpha);
  const auto gpu = std::make_shared<GpuCache>();
  const unsigned rgbaName = gpu->Get(rgba);
  const unsigned alphaName = gpu->Get(alpha);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  int levels = 0;
  for (glm::ivec2 size{image.Width(), image.Height()};; size = glm::max(size / 2, 1), ++levels) {
    glBindTexture(GL_TEXTURE_2D, alphaName);
    GLint red = 0, green = 0, width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, levels, GL_TEXTURE_RED_SIZE, &red);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, levels, GL_TEXTURE_GREEN_SIZE, &green);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, levels, GL_TEXTURE_WIDTH, &width);
    ASSERT_EQ(width, size.x) << "level " << levels;
    EXPECT_EQ(red, 8) << "level " << levels;
    EXPECT_EQ(green, 0) << "level " << levels;
    std::vector<std::uint8_t> kept(static_cast<std::size_t>(size.x * size.y));
    glGetTexImage(GL_TEXTURE_2D, levels, GL_RED, GL_UNSIGNED_BYTE, kept.data());
    Image full(size.x, size.y);
    glBindTexture(GL_TEXTURE_2D, rgbaName);
    glGetTexImage(GL_TEXTURE_2D, levels, GL_RGBA, GL_UNSIGNED_BYTE, full.Pixels().data());
    for (std::size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i], full.Pixels()[i * 4 + 3]) << "level " << levels;
    if (size == glm::ivec2(1)) break;
  }
  EXPECT_EQ(levels, 5);

  const std::shared_ptr<Font> font = Font::Load(STAMPEDE_FONT_PATH);
  ASSERT_TRUE(font);
  Canvas2D canvas(font, gpu);
  auto draw = [&](const std::shared_ptr<const Texture>& texture) {
    glClearColor(0.2f, 0.4f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    canvas.Begin(glm::vec2(Size), Size);
    UiStyle style;
    style.texture = texture;
    style.color = {0.9f, 0.5f, 0.2f, 1.0f};
    canvas.DrawRect({{4.0f, 4.0f}, {111.0f, 66.0f}}, style);  // three times its size
    canvas.DrawRect({{4.0f, 100.0f}, {9.0f, 5.0f}}, style);   // a quarter: its smaller levels
    canvas.End();
    return Screenshot::Capture(Size);
  };
  const Image drawnFromAlpha = draw(alpha);
  const Image drawnFromRgba = draw(rgba);
  EXPECT_NE(drawnFromRgba.At(30, 30), glm::u8vec4(51, 102, 77, 255)) << "the picture is drawn";
  EXPECT_TRUE(drawnFromAlpha.Pixels() == drawnFromRgba.Pixels());
}

TEST_F(RenderSystemRender, DisabledAndDestroyedRenderersLeaveTheFrame) {
  GameObject* root = LoadScene();
  Frame();
  const int before = system->Stats().instances;
  // Disabling removes more than the body: the eyes and the shadow belong to the same component and
  // go with it.
  engine->Find("Left")->GetComponent<MeshRenderer>()->SetEnabled(false);
  Frame();
  EXPECT_EQ(system->Stats().instances, before - 1 - 2 - 1) << "its body, its eyes and its shadow";
  engine->Destroy(engine->Find("Right"));
  Frame();
  // Of the four mesh renderers in the scene, Left is disabled and Right destroyed. A disabled
  // renderer is therefore not counted, although its object still exists.
  EXPECT_EQ(system->MeshRendererCount(), 2u) << "ground and the far wall";
  engine->Destroy(root);
  Frames(2);
  EXPECT_EQ(system->MeshRendererCount(), 0u);
}

// Figures of a body with a face, two arms and a hat that comes later; each figure's
// parts are drawn through one merged mesh, with a plain box and a half-seen figure
// beside them.
constexpr const char* FigureScene = R"({"name": "Scene", "children": [
  {"name": "Camera", "transform": {"position": [0, 3, -6], "rotation": [12, 0, 0]},
   "components": [{"type": "Camera", "fieldOfView": 55, "far": 100}]},
  {"name": "Sun", "transform": {"rotation": [50, -30, 0]}, "components": [{"type": "DirectionalLight"}]},
  {"name": "Fog", "components": [{"type": "Fog", "color": [0.95, 0.85, 0.72], "start": 5, "end": 30}]},
  {"name": "Ground", "components": [{"type": "MeshRenderer", "mesh": "plane", "size": [40, 0, 100],
     "material": {"asset": "Materials/Sand"}}]},
  {"name": "Crate", "transform": {"position": [1.5, 0.5, 2]},
   "components": [{"type": "MeshRenderer", "mesh": "box", "material": {"asset": "Materials/Crowd"}}]},
  FIGURES
]})";

constexpr const char* Figure = R"({"name": "NAME", "transform": {"position": [X, 0, Z], "rotation": [0, TURN, 0]},
   "components": [{"type": "MeshGroup"}],
   "children": [
     {"name": "Body", "transform": {"position": [0, 0.9, 0]},
      "components": [{"type": "MeshRenderer", "mesh": "roundedbox", "size": [0.6, 0.9, 0.4], "cornerRadius": 0.1,
        "material": {"asset": "Materials/Crowd"}, "shadow": true, "face": true}],
      "children": [
        {"name": "Arm", "transform": {"position": [0.45, 0.1, 0]},
         "components": [{"type": "MeshRenderer", "mesh": "roundedbox", "size": [0.2, 0.7, 0.2], "cornerRadius": 0.06,
           "material": {"asset": "Materials/Accent"}}]},
        {"name": "Other Arm", "transform": {"position": [-0.45, 0.1, 0]},
         "components": [{"type": "MeshRenderer", "mesh": "box", "size": [0.2, 0.7, 0.2],
           "material": {"asset": "Materials/Accent"}}]},
        {"name": "Hat", "active": false, "transform": {"position": [0, 0.6, 0]},
         "components": [{"type": "MeshRenderer", "mesh": "cylinder", "radius": 0.3, "height": 0.2,
           "material": {"asset": "Materials/Accent"}}]}
      ]}
   ]})";

// A figure's name, x, z and turn about y.
using Placement = std::array<const char*, 4>;
constexpr std::array<Placement, 4> Placements{{{"Near", "-0.8", "1", "200"},
                                               {"Middle", "0.6", "4", "160"},
                                               {"Far", "-1.5", "9", "180"},
                                               {"Edge", "-2.7", "3", "180"}}};

std::string Figures(std::span<const Placement> placed = Placements) {
  std::string scene = FigureScene;
  std::string figures;
  for (const auto& [name, x, z, turn] : placed) {
    std::string figure = Figure;
    for (auto [key, value] : {std::pair{"NAME", name}, {"X", x}, {"Z", z}, {"TURN", turn}})
      figure.replace(figure.find(key), std::string(key).size(), value);
    figures += (figures.empty() ? "" : ",") + figure;
  }
  scene.replace(scene.find("FIGURES"), 7, figures);
  return scene;
}

// How many pixels differ between two frames, and by how much at most.
std::pair<int, int> Difference(const Image& a, const Image& b) {
  int pixels = 0;
  int most = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const glm::ivec4 d = glm::abs(glm::ivec4(a.At(x, y)) - glm::ivec4(b.At(x, y)));
      const int largest = std::max({d.r, d.g, d.b});
      pixels += largest > 0;
      most = std::max(most, largest);
    }
  return {pixels, most};
}

TEST_F(RenderSystemRender, AGroupsMergedMeshLooksAsItsPartsDrawnOneByOneAndFollowsThem) {
  content.Write("Materials/Accent.json", R"({"_Color": [0.95, 0.95, 0.9]})");
  engine->Instantiate(*TemplateFrom("Prefabs/Figures", Figures()));
  std::vector<MeshGroup*> groups;
  for (const char* name : {"Near", "Middle", "Far", "Edge"})
    groups.push_back(engine->Find(name)->GetComponent<MeshGroup>());
  auto drawn = [&](bool grouped) {
    for (MeshGroup* group : groups) group->SetEnabled(grouped);
    const Image image = Frame();
    return std::pair{image, system->Stats()};
  };
  auto same = [&](const char* pose) {
    SCOPED_TRACE(pose);
    const auto [merged, mergedStats] = drawn(true);
    const auto [apart, apartStats] = drawn(false);
    const auto [pixels, most] = Difference(merged, apart);
    EXPECT_LE(pixels, 8) << "a few single pixels where a flat and a curved program meet";
    EXPECT_LE(most, 2);
    return std::pair{mergedStats, apartStats};
  };

  const Image built = drawn(true).first;
  const auto [merged, apart] = same("as built");
  // Apart: the ground, the boxes (the crate, the box arms, the eyes), the rounded
  // bodies, the rounded arms and the shadows; merged, the figures take one draw.
  EXPECT_EQ(merged.drawCalls, apart.drawCalls - 1);

  // Parts move on their own, and one that comes makes another kind of figure.
  auto part = [&](const char* figure, const char* name) {
    return engine->Find(figure)->transform().Find("Body")->Find(name);
  };
  part("Near", "Arm")->SetLocalEulerAngles({0, 0, 70});
  engine->Find("Middle")->transform().SetLocalEulerAngles({0, 120, 0});
  part("Middle", "Hat")->gameObject().SetActive(true);
  const auto [posed, posedApart] = same("an arm raised, a figure turned and a hat put on");
  EXPECT_EQ(posed.drawCalls, posedApart.drawCalls - 1) << "the hat's figure is a kind of its own";
  EXPECT_GT(Difference(built, drawn(true).first).first, 100) << "the merged figures moved";
}

// Merged figures read a part's fog from its own texels when a material brings its own
// fog colour or amount, and take the scene's otherwise: either way they look as their
// parts drawn one by one.
TEST_F(RenderSystemRender, AMergedFigureWithItsOwnFogLooksAsItsPartsDrawnOneByOne) {
  content.Write("Materials/Accent.json", R"({"_Color": [0.95, 0.95, 0.9], "_FogColor": [0.2, 0.3, 0.9]})");
  content.Write("Materials/Crowd.json", R"({"_Color": [0.10, 0.65, 0.65], "_FogAmount": 0.4})");
  engine->Instantiate(*TemplateFrom("Prefabs/Figures", Figures()));
  auto drawn = [&](bool grouped) {
    for (const char* name : {"Near", "Middle", "Far", "Edge"})
      engine->Find(name)->GetComponent<MeshGroup>()->SetEnabled(grouped);
    return Frame();
  };
  const Image merged = drawn(true);
  const auto [pixels, most] = Difference(merged, drawn(false));
  EXPECT_LE(pixels, 8) << "a few single pixels where a flat and a curved program meet";
  EXPECT_LE(most, 2);
  // The far figure stands in the fog (from 5 to 30 units): its arm fogs toward blue.
  const glm::vec3 arm = engine->Find("Far")->transform().Find("Body")->Find("Arm")->Position();
  const glm::vec3 p = Camera::Main(*engine)->WorldToScreenPoint(arm, glm::vec2(Size));
  const glm::u8vec4 c = merged.At(static_cast<int>(p.x), static_cast<int>(p.y));
  EXPECT_GT(c.b, c.r + 20) << "the accent's own fog colour";
}

// Far away, a figure's rounded parts are drawn as plain boxes once their rounding spans
// a pixel or less: fewer triangles, the same picture but for single pixels at their
// edges, and the near figure exactly as it was. At 320 pixels high a unit spans about
// 307 pixels at a depth of 1: the arm's rounding (0.06) is a pixel from a depth of about
// 18 on, the body's (0.1) from about 31.
TEST_F(RenderSystemRender, FarFiguresDrawTheirRoundedPartsAsBoxesAndLookTheSame) {
  content.Write("Materials/Accent.json", R"({"_Color": [0.95, 0.95, 0.9]})");
  constexpr std::array<Placement, 3> placed{{{"Near", "-0.8", "1", "200"},    // depth about 7
                                             {"Middle", "1.5", "22", "160"},  // about 27: the arm plain
                                             {"Far", "-2.5", "45", "180"}}};  // about 50: the body too
  std::string scene = Figures(placed);
  const std::string nearFog = R"("start": 5, "end": 30)";
  scene.replace(scene.find(nearFog), nearFog.size(), R"("start": 80, "end": 95)");  // every figure in clear air
  engine->Instantiate(*TemplateFrom("Prefabs/Figures", scene));
  auto drawn = [&](bool low) {
    system->SetLowDetail(low);
    const Image image = Frame();
    return std::pair{image, system->Stats()};
  };
  const auto [full, fullStats] = drawn(false);
  const auto [low, lowStats] = drawn(true);
  EXPECT_EQ(lowStats.drawCalls, fullStats.drawCalls + 2) << "the two far figures are two more kinds";
  constexpr std::size_t saved = 44 - 12;  // a rounded box of one segment against a box
  EXPECT_EQ(fullStats.triangles - lowStats.triangles, 3 * saved)
      << "the middle figure's arm, the far one's arm and body";

  const auto [pixels, most] = Difference(full, low);
  EXPECT_GT(pixels, 0) << "the far figures' edges";
  EXPECT_LE(pixels, 50);
  // The near figure, drawn below the far ones, is untouched: every row under theirs is the same.
  const int farthestFeet = std::max(PixelOf("Middle").y, PixelOf("Far").y) + 2;
  for (int y = farthestFeet; y < Size.y; ++y)
    for (int x = 0; x < Size.x; ++x) ASSERT_EQ(full.At(x, y), low.At(x, y)) << "at " << x << ", " << y;

  // Near enough again, the middle figure is drawn whole.
  engine->Find("Middle")->transform().SetPosition({1.5f, 0.0f, 6.0f});
  EXPECT_EQ(drawn(false).second.triangles - drawn(true).second.triangles, 2 * saved);
}

// Seen from straight above, a blob shadow is a soft disc: darkest over its middle,
// lighter halfway out, gone by its rim. Its caster hangs behind the camera, so only
// the shadow is in view.
TEST_F(RenderSystemRender, ABlobShadowIsDarkInTheMiddleAndSoftTowardItsRim) {
  auto tpl = TemplateFrom("Prefabs/ShadowScene", R"({"name": "Scene", "children": [
    {"name": "Camera", "transform": {"position": [0, 6, 0], "rotation": [90, 0, 0]},
     "components": [{"type": "Camera", "fieldOfView": 55, "far": 50}]},
    {"name": "Sun", "transform": {"rotation": [50, -30, 0]}, "components": [{"type": "DirectionalLight"}]},
    {"name": "Ground", "components": [{"type": "MeshRenderer", "mesh": "plane", "size": [40, 0, 40],
       "material": {"asset": "Materials/Crowd"}}]},
    {"name": "Caster", "transform": {"position": [0, 9, 0]},
     "components": [{"type": "MeshRenderer", "mesh": "box", "material": {"asset": "Materials/Crowd"},
       "shadow": true, "shadowRadius": 2, "shadowOpacity": 1}]}
  ]})");
  engine->Instantiate(*tpl);
  const Image image = Frame();
  auto green = [&](glm::vec3 world) {
    const glm::vec3 p = Camera::Main(*engine)->WorldToScreenPoint(world, glm::vec2(Size));
    return static_cast<int>(image.At(static_cast<int>(p.x), static_cast<int>(p.y)).g);
  };
  // Along the picture's height, which shows 3 units either side of the middle.
  const int open = green({0.0f, 0.0f, 2.8f});
  const int middle = green({0.0f, 0.0f, 0.0f});
  const int halfway = green({0.0f, 0.0f, 1.0f});
  const int rim = green({0.0f, 0.0f, 1.9f});
  EXPECT_LT(middle, open - 20) << "the shadow darkens the ground under its caster";
  EXPECT_LT(middle, halfway);
  EXPECT_LT(halfway, open - 5);
  EXPECT_NEAR(rim, open, 3) << "and fades out by its rim";
}

}  // namespace
}  // namespace engine
