/*
 * Checks the drawn icons by their pixels and the icon component by what it does to the Image
 * beside it. The first suite makes a picture for each listed name and counts its alpha values, so
 * it needs no reference images. The second loads a small template through the engine and reads the
 * resulting Image. The last test covers names that have no picture.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiComponents.h"
#include "game/ui/UIIcons.h"
#include "tests/support/EngineFixture.h"

namespace {

class ScreenIcons : public ::testing::TestWithParam<const char*> {};

// Every picture is a shape: some of it solid, most of its border clear, and smooth
// edges in between.
TEST_P(ScreenIcons, IsASolidShapeWithSoftEdgesOnAClearGround) {
  const std::string name = GetParam();
  ASSERT_TRUE(UI::IsIconName(name));
  auto texture = UI::MakeIcon(name, UI::IconSize(name));
  ASSERT_NE(texture, nullptr);
  const engine::Image& image = texture->GetImage();
  ASSERT_EQ(image.Width(), UI::IconSize(name));
  int solid = 0, clear = 0, edge = 0, rimClear = 0, rim = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      int a = image.At(x, y).a;
      solid += a == 255;
      clear += a == 0;
      edge += a > 0 && a < 255;
      // The conditions are joined by "or", so a corner counts once: a 64 by 64 picture has 252 rim
      // pixels. Faint edge pixels below half alpha still count as clear.
      if (x == 0 || y == 0 || x == image.Width() - 1 || y == image.Height() - 1) {
        ++rim;
        rimClear += a < 128;
      }
    }
  const int total = image.Width() * image.Height();
  // Integer shares of the area: at 64 by 64, 4096 pixels, more than 81 must be solid and more than
  // 819 clear, and more than 189 of the 252 rim pixels must be clear.
  EXPECT_GT(solid, total / 50) << name;
  EXPECT_GT(clear, total / 5) << name;
  EXPECT_GT(edge, 0) << name;
  EXPECT_GT(rimClear, rim * 3 / 4) << name << " stays inside its square";
}

INSTANTIATE_TEST_SUITE_P(All, ScreenIcons,
                         ::testing::Values("SoundOn", "SoundOff", "VibrationOn", "VibrationOff", "Gear", "Person",
                                           "Clock", "Star", "Trophy", "Cross", "Retry", "Play", "Hand", "Walker",
                                           "Flag", "Press", "Check", "Cap", "Crown", "TopHat", "Party"));

// A shape's picture goes on its Image; the screen's frame has none: its Image draws
// the edge glow, and "hidden" leaves it switched off for the red light to show.
class ScreenIconOnImage : public testing_support::EngineTest {
 protected:
  // The component types must be registered before Shown instantiates a template that names them.
  ScreenIconOnImage() {
    engine::RegisterUiComponents(engine->Registry());
    engine->Registry().Register<UI::UIIcon>();
  }
  // Builds a one-object template with the given icon name and hidden flag and returns its Image.
  // The object belongs to the engine, so the reference is good while that object lives.
  engine::ui::Image& Shown(const std::string& icon, bool hidden) {
    engine::GameObject* go = engine->Instantiate(
        *TemplateFrom("Ui/" + icon, R"({"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image"},
          {"type": "UIIcon", "icon": ")" +
                                        icon + R"(", "hidden": )" + (hidden ? "true" : "false") + "}]}"));
    return *go->GetComponent<engine::ui::Image>();
  }
};

TEST_F(ScreenIconOnImage, AShapeIsAPictureAndTheScreenFrameAGlow) {
  const engine::ui::Image& star = Shown("Star", false);
  EXPECT_NE(star.CustomTexture(), nullptr);
  EXPECT_EQ(star.EdgeGlow(), 0.f);
  EXPECT_TRUE(star.Enabled());
  const engine::ui::Image& frame = Shown("Vignette", true);
  EXPECT_EQ(frame.CustomTexture(), nullptr);
  EXPECT_EQ(frame.EdgeGlow(), UI::kScreenFrameGlow);
  EXPECT_FALSE(frame.Enabled());
  // The frame is valid for the component yet has no picture, which is why the list of shapes above
  // leaves it out.
  EXPECT_EQ(UI::MakeIcon("Vignette", 64), nullptr) << "no picture to draw";
}

TEST(ScreenIconNames, UnknownNamesMakeNothing) {
  EXPECT_FALSE(UI::IsIconName("Rays"));
  EXPECT_EQ(UI::MakeIcon("NoSuchPicture", 64), nullptr);
}

}  // namespace
