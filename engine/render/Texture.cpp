/*
 * Makes textures that either hold a finished picture or a function that draws one on demand. The
 * factories wrap the pixel generators in such functions, capturing size and seed by value, so
 * pixels dropped by ReleasePixels come back identical at the next GetImage. The generators write
 * white everywhere and put the shape in alpha alone, as WhiteAlpha needs.
 */
#include "engine/render/Texture.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace engine {

namespace {

std::uint8_t ToByte(float value) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

Texture::Texture(engine::Image image, Filter filter, Format format)
    : _image(std::move(image)), _filter(filter), _format(format), _drawn(true) {}

Texture::Texture(std::function<engine::Image()> draw, Filter filter, Format format)
    : _draw(std::move(draw)), _filter(filter), _format(format) {}

const engine::Image& Texture::GetImage() const {
  if (!_drawn) {
    _image = _draw();
    _drawn = true;
  }
  return _image;
}

void Texture::ReleasePixels() const {
  // Without a drawing function the pixels could not be made again, so a texture built from an
  // Image keeps them.
  if (!_draw || !_drawn) return;
  _image = {};
  _drawn = false;
}

Texture Texture::SoftDisc(int size) {
  return Texture([size] { return SoftDiscImage(size); }, Filter::Linear, Format::WhiteAlpha);
}

Texture Texture::Splash(int size, std::uint32_t seed) {
  return Texture([size, seed] { return SplashImage(size, seed); }, Filter::Linear, Format::WhiteAlpha);
}

engine::Image Texture::SoftDiscImage(int size) {
  size = std::max(size, 2);
  engine::Image image(size, size, {255, 255, 255, 0});
  const float half = static_cast<float>(size) * 0.5f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const glm::vec2 p{(static_cast<float>(x) + 0.5f - half) / half, (static_cast<float>(y) + 0.5f - half) / half};
      const float r = glm::length(p);
      // Dark over the middle, soft toward the rim, like a contact shadow under a toy.
      const float t = std::clamp((1.0f - r) / 0.8f, 0.0f, 1.0f);
      image.Set(x, y, {255, 255, 255, ToByte(t * t * (3.0f - 2.0f * t))});
    }
  }
  return image;
}

engine::Image Texture::SplashImage(int size, std::uint32_t seed) {
  size = std::max(size, 8);
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);

  // Outline of the main splat: a circle of radius 0.5 wobbled by a few harmonics.
  struct Wave {
    float frequency, amplitude, phase;
  };
  std::vector<Wave> waves;
  for (int k = 0; k < 4; ++k) {
    // Frequencies are whole numbers so the outline meets itself where atan2 jumps from pi to -pi.
    // The order of the random draws fixes each seed's shape: adding or moving one changes them
    // all.
    waves.push_back({static_cast<float>(3 + k * 2 + static_cast<int>(unit(random) * 2.0f)),
                     0.03f + 0.04f * unit(random) / static_cast<float>(k + 1), glm::two_pi<float>() * unit(random)});
  }
  struct Drop {
    glm::vec2 centre;
    float radius;
  };
  std::vector<Drop> drops;
  const int dropCount = 5 + static_cast<int>(unit(random) * 5.0f);
  for (int k = 0; k < dropCount; ++k) {
    const float angle = glm::two_pi<float>() * unit(random);
    // The farthest drop reaches about 0.9 + 0.075 = 0.975, which keeps it inside the picture's
    // edge at 1.
    const float distance = 0.62f + 0.28f * unit(random);
    drops.push_back({distance * glm::vec2(std::cos(angle), std::sin(angle)), 0.025f + 0.05f * unit(random)});
  }

  engine::Image image(size, size, {255, 255, 255, 0});
  const float half = static_cast<float>(size) * 0.5f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const glm::vec2 p{(static_cast<float>(x) + 0.5f - half) / half, (static_cast<float>(y) + 0.5f - half) / half};
      const float r = glm::length(p);
      const float angle = std::atan2(p.y, p.x);
      float outline = 0.5f;
      for (const Wave& wave : waves) outline += wave.amplitude * std::sin(wave.frequency * angle + wave.phase);
      float distance = outline - r;  // positive inside, in half-size units
      // The larger distance wins, which joins the drops and the blot into one shape.
      for (const Drop& drop : drops) distance = std::max(distance, drop.radius - glm::length(p - drop.centre));
      // Times half turns the distance into pixels, and 0.5 centres the one-pixel ramp on the edge:
      // distance 0 gives byte 128, half a pixel inside gives 255.
      image.Set(x, y, {255, 255, 255, ToByte(distance * half + 0.5f)});
    }
  }
  return image;
}

Texture Texture::White() {
  return Texture(engine::Image(1, 1, {255, 255, 255, 255}), Filter::Nearest, Format::WhiteAlpha);
}

}  // namespace engine
