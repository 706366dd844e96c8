// The smaller mipmap levels a linear texture is uploaded with.
#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <glm/vec2.hpp>

namespace engine {
namespace {

// An image whose red channel counts up row by row, with green, blue and alpha
// derived from it, so that every pixel and channel differs.
Image Counting(int width, int height) {
  Image image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int v = (y * width + x) * 10;
      image.Set(x, y, glm::u8vec4(v, 255 - v, v / 2, 200));
    }
  return image;
}

TEST(ImageHalved, EachPixelIsTheRoundedMeanOfTheBlockItCovers) {
  struct Case {
    const char* name;
    Image source;
    glm::ivec2 size;
    glm::ivec2 probe;
    glm::u8vec4 expected;
  };
  const Case cases[] = {
      // 4x2 red: 0 10 20 30 / 40 50 60 70; the second pixel covers 20 30 60 70.
      {"even sides", Counting(4, 2), {2, 1}, {1, 0}, {45, 210, 23, 200}},
      // 3x3: the last row and column are left out; the one pixel covers 0 10 30 40.
      {"odd sides", Counting(3, 3), {1, 1}, {0, 0}, {20, 235, 10, 200}},
      // 1x4 red 0 10 20 30: the side of 1 stays 1 and the other is halved.
      {"a side of 1", Counting(1, 4), {1, 2}, {0, 1}, {25, 230, 13, 200}},
      {"a single pixel", Image(1, 1, {7, 8, 9, 10}), {1, 1}, {0, 0}, {7, 8, 9, 10}},
  };
  for (const Case& c : cases) {
    const Image half = c.source.Halved();
    ASSERT_EQ(glm::ivec2(half.Width(), half.Height()), c.size) << c.name;
    EXPECT_EQ(half.At(c.probe.x, c.probe.y), c.expected) << c.name;
  }
}

TEST(ImageHalved, RoundsToTheNearestValue) {
  Image image(2, 2, {0, 0, 0, 0});
  image.Set(0, 0, {1, 2, 3, 255});  // means 0.25, 0.5, 0.75 and 63.75
  EXPECT_EQ(image.Halved().At(0, 0), glm::u8vec4(0, 1, 1, 64));
}

}  // namespace
}  // namespace engine
