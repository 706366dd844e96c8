#pragma once
// The root of a tree of interface elements: its children (with RectTransforms) are
// laid out inside the canvas's area and drawn in hierarchy order, parents before
// children, siblings in order, so later ones are drawn over earlier ones and win
// the pointer.
//
// Screen: the canvas covers the window. Its layout is authored for a reference
// resolution (1080x1920, portrait) and scaled to the window: with "Expand" the
// whole reference area always fits and the canvas grows along the window's longer
// side (a landscape window gives a wide canvas 1920 units tall); "Shrink" fills the
// window with the reference area, cutting the longer side; "MatchWidthOrHeight"
// blends between matching the width (match 0) and the height (match 1).
//
// World: the canvas stands at its object's position in the 3D scene and always
// faces the camera (a counter above an enemy crowd); `worldSize` canvas units wide
// and tall, `worldScale` world units per canvas unit, centred on the object.
//
//   {"type": "Canvas", "renderMode": "Screen", "sortOrder": 10}
//   {"type": "Canvas", "renderMode": "World", "worldSize": [300, 120], "worldScale": 0.01}
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine::ui {

enum class RenderMode { Screen, World };
enum class ScaleMode { Expand, Shrink, MatchWidthOrHeight };

bool TryParseEnum(std::string_view name, RenderMode& out);
bool TryParseEnum(std::string_view name, ScaleMode& out);

class Canvas final : public Component {
  ENGINE_COMPONENT(Canvas)
 public:
  void Reflect(FieldVisitor& v) override;

  RenderMode Mode() const { return _renderMode; }
  void SetMode(RenderMode mode) { _renderMode = mode; }
  int SortOrder() const { return _sortOrder; }
  void SetSortOrder(int order) { _sortOrder = order; }
  const glm::vec2& ReferenceResolution() const { return _referenceResolution; }
  void SetReferenceResolution(glm::vec2 resolution) { _referenceResolution = resolution; }
  ScaleMode Scaling() const { return _scaleMode; }
  void SetScaling(ScaleMode mode, float match = 0.5f) {
    _scaleMode = mode;
    _match = match;
  }
  float WorldScale() const { return _worldScale; }
  void SetWorldScale(float worldUnitsPerCanvasUnit) { _worldScale = worldUnitsPerCanvasUnit; }
  const glm::vec2& WorldSize() const { return _worldSize; }
  void SetWorldSize(glm::vec2 size) { _worldSize = size; }

  // Window pixels per canvas unit for a screen canvas in a window of this size.
  float ScaleFactor(glm::vec2 windowPixels) const;
  // The canvas's area in canvas units (screen: the window over the scale factor).
  glm::vec2 Size(glm::vec2 windowPixels) const;

 private:
  RenderMode _renderMode = RenderMode::Screen;
  int _sortOrder = 0;                                // higher: drawn later, on top
  glm::vec2 _referenceResolution{1080.0f, 1920.0f};  // canvas units the layout is authored for
  ScaleMode _scaleMode = ScaleMode::Expand;
  float _match = 0.5f;                   // MatchWidthOrHeight: 0 width .. 1 height
  float _worldScale = 0.01f;             // world units per canvas unit
  glm::vec2 _worldSize{400.0f, 200.0f};  // canvas units, world canvases only
};

}  // namespace engine::ui
