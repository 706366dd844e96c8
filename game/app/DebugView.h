#pragma once
// The level designer's view, toggled with F3 in the windowed game (off at start-up;
// --debug-view shows it from the first frame, for a picture of it). While it is on:
//   - a text block on the left, under the crowd counter, with the frame figures: the real time of
//     the last drawn frame, the game ticks it ran and the draw calls of the drawing;
//   - in the world, translucent boxes: each enemy crowd's trigger in red, the
//     finish's players field in green, each sniper's watch zone in orange with a thin
//     bar from the sniper to its current target, and a small blue post on every
//     spawn point of the crowd.
// The boxes are plain unlit meshes on objects of this view's own, kept across scene
// loads and moved every frame; turning the view off destroys them all.
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/ui/Text.h"

namespace engine {
class Engine;
struct TimeState;
struct RenderStats;
}  // namespace engine

class DebugView : public engine::Component {
  ENGINE_COMPONENT(DebugView)
 public:
  // The colours of the marks (alpha below 1: drawn blended over the level).
  static constexpr glm::vec4 CrowdTriggerColor{1.0f, 0.15f, 0.10f, 0.35f};
  static constexpr glm::vec4 PlayersFieldColor{0.10f, 1.0f, 0.25f, 0.30f};
  static constexpr glm::vec4 SniperZoneColor{1.0f, 0.55f, 0.05f, 0.12f};
  static constexpr glm::vec4 SniperAimColor{1.0f, 0.90f, 0.10f, 0.85f};
  static constexpr glm::vec4 SpawnPointColor{0.20f, 0.45f, 1.0f, 0.80f};

  // One box to draw: world centre, size along its own axes, turn and colour.
  struct Mark {
    glm::vec3 center{0.f};
    glm::vec3 size{1.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    glm::vec4 color{1.f};
  };

  // Adds the view to a new object kept across scene loads, hidden.
  static DebugView& Install(engine::Engine& engine);

  bool Shown() const { return _shown; }
  void SetShown(bool shown);
  void Toggle() { SetShown(!_shown); }

  // What the level holds now, as the view draws it.
  static std::vector<Mark> Gather(engine::Engine& engine);
  // The text block's lines for these figures.
  static std::string FrameFigures(const engine::TimeState& clock, const engine::RenderStats& stats);

  // The mark objects shown now (tests read them).
  const std::vector<engine::Ref<engine::GameObject>>& Markers() const { return _markers; }
  const engine::ui::Text* FiguresText() const { return _text.Get(); }

 protected:
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void Refresh();
  void Build();
  void Clear();

  bool _shown = false;
  std::shared_ptr<engine::Material> _material;  // white, unlit, no fog; each mark tints it
  engine::Ref<engine::GameObject> _canvas;
  engine::Ref<engine::ui::Text> _text;
  std::vector<engine::Ref<engine::GameObject>> _markers;
};
