#pragma once
// A picture used for drawing: sprites, UI images, the font atlas. Immutable once made;
// shared through std::shared_ptr<const Texture> and uploaded by a renderer on first
// use. The procedural pictures the game needs are made here, in code.

#include "engine/render/Image.h"

#include <cstdint>

namespace engine {

class Texture {
 public:
  enum class Filter : std::uint8_t { Linear, Nearest };

  explicit Texture(Image image, Filter filter = Filter::Linear);

  // White with an alpha that falls smoothly from 1 at the centre to 0 at the rim:
  // blob shadows and soft glows (tinted by the caller).
  static Texture SoftDisc(int size = 64);
  // White, irregular round splat with a few droplets around it, hard-edged with a
  // one-pixel soft rim: the coloured splash a character leaves. `seed` varies its shape.
  static Texture Splash(int size = 128, std::uint32_t seed = 1);
  // A single white pixel: untextured quads.
  static Texture White();

  const engine::Image& GetImage() const { return _image; }
  Filter GetFilter() const { return _filter; }

 private:
  engine::Image _image;
  Filter _filter = Filter::Linear;
};

}  // namespace engine
