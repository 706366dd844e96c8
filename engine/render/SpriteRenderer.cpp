/*
 * Maps the content names of shapes and facings to enum values, loads a sprite's fields and changes
 * its picture at run time. Reflect and SetSprite drop the cached texture when the picture may
 * differ, and the render system resolves a new one.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"

namespace engine {

bool TryParseEnum(std::string_view name, SpriteShape& out) {
  if (name == "splash")
    out = SpriteShape::Splash;
  else if (name == "disc")
    out = SpriteShape::Disc;
  else if (name == "white")
    out = SpriteShape::White;
  else
    return false;
  return true;
}

bool TryParseEnum(std::string_view name, SpriteFacing& out) {
  if (name == "ground")
    out = SpriteFacing::Ground;
  else if (name == "camera")
    out = SpriteFacing::Camera;
  else if (name == "model")
    out = SpriteFacing::Model;
  else
    return false;
  return true;
}

void SpriteRenderer::Reflect(FieldVisitor& v) {
  v("sprite", _sprite)("seed", _seed)("color", _color)("size", _size)("facing", _facing);
  // White is the last enumerator, so this bound must move if a shape is added after it.
  if (_sprite > SpriteShape::White) v.Fail("sprite", "expected splash, disc or white");
  if (_facing > SpriteFacing::Model) v.Fail("facing", "expected ground, camera or model");
  if (_seed < 0 || _seed > 255) v.Fail("seed", "expected 0 to 255");
  _texture.reset();
}

void SpriteRenderer::SetSprite(SpriteShape shape, int seed) {
  // Clamping comes before the comparison, so asking for seed 300 twice compares 255 with 255 and
  // keeps the texture.
  seed = std::clamp(seed, 0, 255);  // each seed is a picture kept for the run
  if (shape == _sprite && seed == _seed) return;
  _sprite = shape;
  _seed = seed;
  _texture.reset();
}

}  // namespace engine
