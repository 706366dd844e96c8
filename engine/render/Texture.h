#pragma once
// A picture used for drawing: sprites, UI images, the font atlas. Immutable once made;
// shared through std::shared_ptr<const Texture> and uploaded by a renderer on first
// use. The procedural pictures the game needs are made here, in code.
//
// A texture made from a drawing function draws its pixels when they are first asked
// for (a picture on a screen never shown costs nothing) and lets them go once a
// renderer has uploaded them: the GPU holds the picture, and only a later upload
// (another GL context) draws it again. One made from an Image keeps it.
//
// A white picture whose alpha is all that varies (every picture the game draws in
// code, and the font atlas) can say so: the GPU then keeps one byte a pixel instead
// of four, and samples it as white with that alpha.

#include "engine/render/Image.h"

#include <cstdint>
#include <functional>

namespace engine {

class Texture {
 public:
  enum class Filter : std::uint8_t { Linear, Nearest };
  // How the GPU keeps the picture: its four channels, or only its alpha (every pixel
  // white; the colour channels are not read).
  enum class Format : std::uint8_t { Rgba, WhiteAlpha };

  explicit Texture(Image image, Filter filter = Filter::Linear, Format format = Format::Rgba);
  explicit Texture(std::function<Image()> draw, Filter filter = Filter::Linear, Format format = Format::Rgba);

  // White with an alpha that falls smoothly from 1 at the centre to 0 at the rim:
  // blob shadows and soft glows (tinted by the caller). WhiteAlpha, as the next two.
  static Texture SoftDisc(int size = 64);
  // White, irregular round splat with a few droplets around it, hard-edged with a
  // one-pixel soft rim: the coloured splash a character leaves. `seed` varies its shape.
  static Texture Splash(int size = 128, std::uint32_t seed = 1);
  // A single white pixel: untextured quads.
  static Texture White();
  // The pixels of SoftDisc and Splash.
  static engine::Image SoftDiscImage(int size);
  static engine::Image SplashImage(int size, std::uint32_t seed);

  // The pixels, drawn first if they are not held. Valid until ReleasePixels.
  const engine::Image& GetImage() const;
  Filter GetFilter() const { return _filter; }
  Format GetFormat() const { return _format; }
  // Lets the pixels go if the texture can draw them again; a renderer calls it once
  // the picture is uploaded.
  void ReleasePixels() const;
  bool HoldsPixels() const { return _drawn; }

 private:
  mutable engine::Image _image;
  std::function<engine::Image()> _draw;  // none: _image is kept for good
  Filter _filter = Filter::Linear;
  Format _format = Format::Rgba;
  mutable bool _drawn = false;  // _image holds the pixels
};

}  // namespace engine
