#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "engine/render/Texture.h"
#include "game/ui/UIIcons.h"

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
      if (x == 0 || y == 0 || x == image.Width() - 1 || y == image.Height() - 1) {
        ++rim;
        rimClear += a < 128;
      }
    }
  const int total = image.Width() * image.Height();
  EXPECT_GT(solid, total / 50) << name;
  EXPECT_GT(clear, total / 5) << name;
  EXPECT_GT(edge, 0) << name;
  EXPECT_GT(rimClear, rim * 3 / 4) << name << " stays inside its square";
}

INSTANTIATE_TEST_SUITE_P(All, ScreenIcons,
                         ::testing::Values("SoundOn", "SoundOff", "VibrationOn", "VibrationOff", "Gear", "Person",
                                           "Clock", "Star", "Trophy", "Cross", "Retry", "Play", "Hand", "Walker",
                                           "Flag", "Press", "Check", "Cap", "Crown", "TopHat", "Party"));

TEST(ScreenIconFrame, IsClearInTheMiddleAndStrongAtTheEdges) {
  auto texture = UI::MakeIcon("Vignette", UI::IconSize("Vignette"));
  ASSERT_NE(texture, nullptr);
  const engine::Image& image = texture->GetImage();
  const int n = image.Width();
  EXPECT_EQ(image.At(n / 2, n / 2).a, 0);
  EXPECT_GT(image.At(0, n / 2).a, 200);
  EXPECT_GT(image.At(n / 2, n - 1).a, 200);

  // The middle it leaves out of the drawing is bounded by texel centres, so linear
  // filtering there reads clear texels only; it is clear through and through and ends
  // where the glow begins.
  const glm::vec4 clear = UI::IconClearUv("Vignette");
  const glm::ivec4 texels = glm::ivec4(glm::round(clear * static_cast<float>(n) - 0.5f));
  ASSERT_LT(glm::distance(glm::vec4(texels) + 0.5f, clear * static_cast<float>(n)), 1e-3f);
  EXPECT_GT(texels.z - texels.x, n / 2);
  EXPECT_GT(texels.w - texels.y, n / 2);
  for (int y = texels.y; y <= texels.w; ++y)
    for (int x = texels.x; x <= texels.z; ++x) ASSERT_EQ(image.At(x, y).a, 0) << x << ", " << y;
  EXPECT_GT(image.At(texels.x - 1, n / 2).a, 0);
  EXPECT_GT(image.At(texels.z + 1, n / 2).a, 0);
  EXPECT_GT(image.At(n / 2, texels.y - 1).a, 0);
  EXPECT_GT(image.At(n / 2, texels.w + 1).a, 0);
}

TEST(ScreenIconFrame, OnlyTheFrameHasAClearMiddle) {
  for (const char* name : {"Star", "Trophy", "Hand", "NoSuchPicture"}) {
    const glm::vec4 clear = UI::IconClearUv(name);
    EXPECT_FALSE(clear.z > clear.x && clear.w > clear.y) << name;
  }
}

TEST(ScreenIconNames, UnknownNamesMakeNothing) {
  EXPECT_FALSE(UI::IsIconName("Rays"));
  EXPECT_EQ(UI::MakeIcon("NoSuchPicture", 64), nullptr);
}

}  // namespace
