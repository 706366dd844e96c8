#pragma once
// A shared surface description: a shader kind plus named colour and float
// properties. Objects hold std::shared_ptr<Material>, so changing a property on one
// Material changes every object drawn with it (the level theme relies on this).
// Loaded through the resource store from content/Materials/X.json:
//   {"shader": "lit"|"unlit"|"ground", "_Color": [r, g, b(, a)], "_FogColor": [...],
//    "_Emission": 0.2, "_FogAmount": 1, "name": "a note"}
// Any other property may be set from code; content names only these.
//
// Properties the renderer reads:
//   _Color     main colour, RGBA 0..1 (default white; alpha below 1 draws blended)
//   _FogColor  fog colour for this material's objects instead of the global fog
//   _Emission  0..1, how much the colour ignores the light (default 0; unlit is 1)
//   _FogAmount 0..1, scales the fog on this material (default 1)

#include <glm/vec4.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FieldVisitor;

enum class ShaderKind : std::uint8_t {
  Lit,     // one directional light with ambient, fog
  Unlit,   // flat colour, fog
  Ground,  // lit, with a faint large-scale tone variation so wide floors do not look flat
};

class Material {
 public:
  static constexpr std::string_view ColorProperty = "_Color";
  static constexpr std::string_view FogColorProperty = "_FogColor";
  static constexpr std::string_view EmissionProperty = "_Emission";
  static constexpr std::string_view FogAmountProperty = "_FogAmount";

  explicit Material(ShaderKind kind = ShaderKind::Lit, glm::vec4 color = {1.0f, 1.0f, 1.0f, 1.0f});

  // The resource store's loader: a bad field is a ContentError naming it.
  void Reflect(FieldVisitor& v);

  ShaderKind Kind() const { return _kind; }
  void SetKind(ShaderKind kind) { _kind = kind; }

  glm::vec4 Color() const;  // _Color, white when unset
  void SetColor(glm::vec4 color);
  std::optional<glm::vec4> GetColor(std::string_view name) const;
  void SetColor(std::string_view name, glm::vec4 color);
  void ClearColor(std::string_view name);
  bool HasColor(std::string_view name) const { return _colors.find(name) != _colors.end(); }

  float GetFloat(std::string_view name, float fallback = 0.0f) const;
  void SetFloat(std::string_view name, float value);

  // Blended materials are drawn after the opaque ones, far to near.
  bool IsTransparent() const { return Color().a < 0.999f; }

 private:
  ShaderKind _kind = ShaderKind::Lit;
  std::map<std::string, glm::vec4, std::less<>> _colors;  // RGBA 0..1
  std::map<std::string, float, std::less<>> _floats;
};

// "lit", "unlit", "ground" (case-sensitive); false for anything else.
bool TryParseEnum(std::string_view name, ShaderKind& out);

}  // namespace engine
