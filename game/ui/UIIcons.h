#pragma once
// The interface's own pictures, drawn in code from signed distances: white shapes
// on a clear ground, tinted by the Image that shows them (the coin's star, the
// sound and vibration switches, the gear, the crowd figure, the trophy...).
//
//   {"type": "Image", "color": [1, 0.85, 0.3]}, {"type": "UIIcon", "icon": "Trophy"}
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace engine {
class Texture;
}

namespace UI {

// The names UIIcon accepts.
bool IsIconName(std::string_view name);
// The picture of that name, `size` pixels square; none if the name is unknown or is
// the screen's frame, which has no picture.
std::shared_ptr<const engine::Texture> MakeIcon(std::string_view name, int size);
// The size a picture is made at: large ones stay sharp on a large element.
int IconSize(std::string_view name);
// The picture of that name at its size, made once and shared by every Image that
// shows it, in this and every later scene.
std::shared_ptr<const engine::Texture> SharedIcon(std::string_view name);
// The share of each side the screen's frame ("Vignette") glows in from its edge.
inline constexpr float kScreenFrameGlow = 0.14f;

// Puts a picture on the Image of its object when it is created; the screen's frame is
// drawn by the Image's edge glow instead, the same alpha worked out per pixel. With "hidden" the
// Image also starts switched off, for a picture something else switches on (the red
// light's frame).
class UIIcon : public engine::Component {
  ENGINE_COMPONENT(UIIcon)
 public:
  void Reflect(engine::FieldVisitor& v) override;
  const std::string& Icon() const { return _icon; }

 protected:
  void Awake() override;

 private:
  std::string _icon;     // one of the names IsIconName accepts
  bool _hidden = false;  // the Image starts disabled
};

}  // namespace UI
