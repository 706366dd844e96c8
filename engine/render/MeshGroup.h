#pragma once
// Draws every mesh renderer below its object as one mesh: a character's head, body,
// limbs and eyes become one instanced draw for all characters of its kind instead of a
// draw per part. The parts keep moving on their own (animation, ragdolls): each frame
// only their transforms and colours are sent, and each vertex of the merged mesh reads
// its part's. Parts that come and go (a hat put on, a limb hidden) give another kind,
// merged once. The picture is the same as with the parts drawn one by one. Far away, a
// part whose rounding spans a pixel or less is merged in its plain form instead
// (LowDetailOf), chosen for each group every frame by its nearest part.
// Content: {"type": "MeshGroup"} on the character's root object.
// Headless runs keep it as data and merge nothing.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/DrawList.h"

namespace engine {

class RenderSystem;

class MeshGroup : public Component {
  ENGINE_COMPONENT(MeshGroup)

 private:
  friend class RenderSystem;

  // Each part's plainer form, beside _parts.
  struct PartDetail {
    const std::shared_ptr<const Mesh>* lowMesh = nullptr;  // held by the part's renderer
    float rounding = 0.0f;                                 // world units; 0: the part has no plainer form
  };

  // The render system's gathering of this frame's parts, kept so steady frames reuse storage.
  std::vector<DrawList::MeshPart> _parts;
  std::vector<PartDetail> _details;
  float _nearest = 0.0f;     // the clip w of its nearest part's nearest point (the depth, in perspective)
  std::uint64_t _frame = 0;  // the render system's frame the parts are of
  bool _visible = false;     // some part is in view this frame
};

}  // namespace engine
