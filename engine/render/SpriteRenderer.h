#pragma once
// A flat picture at its object's transform, tinted: the blood splash on the ground,
// soft glows. The pictures are procedural: "splash" (an irregular blot with droplets,
// its shape chosen by "seed"), "disc" (soft round) or "white" (a plain square).
// Content: {"type": "SpriteRenderer", "sprite": "splash", "seed": 3,
//           "color": [0.8, 0.1, 0.15, 1], "size": [1, 1], "facing": "ground"}
// "facing": "ground" lies flat facing up (the object's rotation turns it about the
// vertical and its scale sizes it), "camera" always faces the camera, "model" lies in
// the object's own XY plane.

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

namespace engine {

class RenderSystem;

enum class SpriteShape : std::uint8_t { Splash, Disc, White };
bool TryParseEnum(std::string_view name, SpriteShape& out);   // "splash", "disc", "white"
bool TryParseEnum(std::string_view name, SpriteFacing& out);  // "ground", "camera", "model"

class SpriteRenderer : public Component {
  ENGINE_COMPONENT(SpriteRenderer)
 public:
  void Reflect(FieldVisitor& v) override;

  glm::vec4 Color() const { return _color; }
  void SetColor(glm::vec4 color) { _color = color; }
  glm::vec2 Size() const { return _size; }
  void SetSize(glm::vec2 size) { _size = size; }
  SpriteShape Shape() const { return _sprite; }
  int Seed() const { return _seed; }
  void SetSprite(SpriteShape shape, int seed = 1);
  SpriteFacing Facing() const { return _facing; }

 private:
  friend class RenderSystem;

  SpriteShape _sprite = SpriteShape::Splash;
  int _seed = 1;
  glm::vec4 _color{1.0f};
  glm::vec2 _size{1.0f};  // units, before the object's scale
  SpriteFacing _facing = SpriteFacing::Ground;

  std::shared_ptr<const Texture> _texture;  // resolved by the render system
};

}  // namespace engine
