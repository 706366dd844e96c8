#pragma once
// An RGBA8 picture in memory, top row first: what textures are made from and what a
// screenshot reads back. Knows how to write itself as a PNG.

#include <glm/vec4.hpp>

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace engine {

class Image {
 public:
  Image() = default;
  // A picture of the given size filled with `fill` (0..255 per channel).
  Image(int width, int height, glm::u8vec4 fill = {0, 0, 0, 0});

  int Width() const { return _width; }
  int Height() const { return _height; }
  bool Empty() const { return _width == 0 || _height == 0; }
  glm::u8vec4 At(int x, int y) const;
  void Set(int x, int y, glm::u8vec4 color);
  const std::vector<std::uint8_t>& Pixels() const { return _pixels; }
  std::vector<std::uint8_t>& Pixels() { return _pixels; }

  // The next smaller mipmap level: half the size in each direction (rounded down, at
  // least 1), each pixel the mean of the 2x2 it covers (of the 2 or 1 where a side is
  // already 1); an odd side's last row or column is left out, as GL's box filter does.
  Image Halved() const;

  // Halved on pixels of `channels` bytes each, rows top to bottom, by the same rule:
  // the levels of a texture kept in fewer channels than an Image has.
  static std::vector<std::uint8_t> HalvedPixels(std::span<const std::uint8_t> pixels, int width, int height,
                                                int channels);

  // Writes a PNG; false (and an error in the log) when the file cannot be written.
  bool WritePng(const std::filesystem::path& path) const;

 private:
  int _width = 0;                     // pixels
  int _height = 0;                    // pixels
  std::vector<std::uint8_t> _pixels;  // width * height * 4, rows top to bottom
};

}  // namespace engine
