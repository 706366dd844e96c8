/*
 * Turns the state of the level into coloured boxes and a block of figures. Gather reads the engine
 * and returns a plain list of marks, and Refresh makes the marker objects match that list by
 * index, so a marker has no lasting tie to one crowd or sniper. SetShown builds the figures and
 * fills the view, LateUpdate refreshes it while it is shown, and Clear takes it down both on
 * hiding and on destruction.
 */
#include "game/app/DebugView.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/core/LevelLogic.h"
#include "game/fight/CheckPlayersField.h"
#include "game/fight/CrowdController.h"
#include "game/light/SniperInspect.h"
#include "game/light/TriggerObserver.h"

namespace {

constexpr float AimThickness = 0.06f;                   // units across the sniper's aim bar
constexpr glm::vec3 SpawnPostSize{0.25f, 0.6f, 0.25f};  // units
constexpr int FiguresSortOrder = 1000;                  // over every screen of the game

// A bar of `thickness` from `from` to `to`, or none when they meet.
bool Bar(glm::vec3 from, glm::vec3 to, float thickness, glm::vec4 color, DebugView::Mark& out) {
  const glm::vec3 along = to - from;
  const float length = glm::length(along);
  // Guards the division by `length` below; `out` is left untouched in this case.
  if (length < 1e-4f) return false;
  out.center = (from + to) * 0.5f;
  out.size = {thickness, thickness, length};
  // A box is the same both ways along z, so looking down -z along the bar will do.
  const glm::vec3 direction = along / length;
  // The up vector must not be parallel to the direction, or the look-at rotation is undefined. A
  // bar pointing straight down, (0, -1, 0), therefore takes z as its up.
  const glm::vec3 up = std::abs(direction.y) > 0.999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  out.rotation = glm::quatLookAt(direction, up);
  out.color = color;
  return true;
}

}  // namespace

// Each call creates another object with its own view, so call it once and keep the reference.
DebugView& DebugView::Install(engine::Engine& engine) {
  engine::GameObject* holder = engine.CreateGameObject("DebugView");
  engine.DontDestroyOnLoad(holder);
  return *holder->AddComponent<DebugView>();
}

void DebugView::SetShown(bool shown) {
  // Asking for the current state does nothing, so Build cannot run twice and leave a second canvas
  // behind.
  if (shown == _shown) return;
  _shown = shown;
  if (_shown) {
    Build();
    // Fills the view at once, without waiting for the next LateUpdate.
    Refresh();
  } else {
    Clear();
  }
}

std::vector<DebugView::Mark> DebugView::Gather(engine::Engine& engine) {
  std::vector<Mark> marks;
  for (CrowdController* crowd : engine.Components<CrowdController>().Each()) {
    const CrowdController::GizmoBox box = crowd->Gizmo();
    // The quaternion is written w first, so {1, 0, 0, 0} means no turn: this box lies along the
    // world axes.
    marks.push_back({box.center, box.size, {1, 0, 0, 0}, CrowdTriggerColor});
  }
  for (CheckPlayersField* field : engine.Components<CheckPlayersField>().Each()) {
    const CheckPlayersField::GizmoBox box = field->Gizmo();
    marks.push_back({box.center, box.size, {1, 0, 0, 0}, PlayersFieldColor});
  }
  for (Enemy::SniperInspect* sniper : engine.Components<Enemy::SniperInspect>().Each()) {
    // The aim starts at the component's own object unless a separate sniper body is set, which
    // replaces it below.
    glm::vec3 aimFrom = sniper->transform().Position();
    if (Controllers::TriggerObserver* zone = sniper->Zone()) {
      if (auto* collider = zone->gameObject().GetComponent<engine::BoxCollider>()) {
        const engine::Transform& t = zone->transform();
        // The collider's centre is in the zone's local space, so it is scaled, then turned, then
        // moved. For a zone at (5, 0, 0) with no turn and scale (1, 1, 3), a centre of (0, 0, 2)
        // lands at (5, 0, 6), and a size of (2, 2, 4) becomes (2, 2, 12).
        marks.push_back({t.Position() + t.Rotation() * (collider->Center() * t.LossyScale()),
                         collider->Size() * t.LossyScale(), t.Rotation(), SniperZoneColor});
      }
    }
    if (engine::GameObject* body = sniper->Sniper()) aimFrom = body->transform().Position();
    if (engine::Transform* target = sniper->GetTarget()) {
      Mark aim;
      if (Bar(aimFrom, target->Position(), AimThickness, SniperAimColor, aim)) marks.push_back(aim);
    }
  }
  if (LevelLogic* logic = engine.Components<LevelLogic>().First()) {
    if (engine::GameObject* points = logic->PointsHolder()) {
      for (engine::Transform* point : points->transform().Children()) {
        const glm::vec3 foot = point->Position();
        // A mark is placed by its centre, so the post is raised by half its height, 0.3 units, to
        // stand on the point.
        marks.push_back({foot + glm::vec3(0, SpawnPostSize.y * 0.5f, 0), SpawnPostSize, {1, 0, 0, 0}, SpawnPointColor});
      }
    }
  }
  return marks;
}

std::string DebugView::FrameFigures(const engine::TimeState& clock, const engine::RenderStats& stats) {
  char text[256];
  // snprintf never writes past the buffer; longer text would be cut at 255 characters. The frame
  // time is turned from seconds into milliseconds, so 0.0167 prints as 16.7.
  std::snprintf(text, sizeof text, "frame %.1f ms\nticks per frame %d\ndraw calls %d\ntriangles %zu\ndrawn frames %lld",
                clock.drawnFrameSeconds * 1000.0f, clock.ticksPerDrawnFrame, stats.drawCalls, stats.triangles,
                static_cast<long long>(clock.drawnFrameCount));
  return text;
}

void DebugView::LateUpdate() {
  if (_shown) Refresh();
}

void DebugView::OnDestroy() { Clear(); }

void DebugView::Build() {
  engine::Engine& engine = engine::Engine::Current();
  // The material is made on the first showing and kept when the view is hidden, so later showings
  // reuse it.
  if (!_material) {
    _material = std::make_shared<engine::Material>(engine::ShaderKind::Unlit, glm::vec4(1.0f));
    _material->SetFloat(engine::Material::FogAmountProperty, 0.0f);
  }
  engine::GameObject* canvas = engine.CreateGameObject("DebugView Figures", &transform());
  auto* c = canvas->AddComponent<engine::ui::Canvas>();
  c->SetSortOrder(FiguresSortOrder);
  engine::GameObject* label = engine.CreateGameObject("Figures", &canvas->transform());
  auto* rect = label->AddComponent<engine::ui::RectTransform>();
  rect->SetAnchor({0.0f, 0.0f});
  rect->SetPivot({0.0f, 0.0f});
  rect->SetAnchoredPosition({30.0f, 320.0f});  // under the crowd counter, clear of the buttons
  rect->SetSizeDelta({640.0f, 260.0f});
  auto* text = label->AddComponent<engine::ui::Text>();
  text->SetFontSize(44.0f);
  text->SetAlign(engine::ui::HorizontalAlign::Left, engine::ui::VerticalAlign::Top);
  text->SetOutline(5.0f, {0.0f, 0.0f, 0.0f, 1.0f});
  _canvas = canvas;
  _text = text;
}

// Can be called again on an empty view: the list is emptied and the references are reset, so
// hiding the view and then destroying it does not destroy an object twice.
void DebugView::Clear() {
  engine::Engine& engine = engine::Engine::Current();
  for (auto& marker : _markers)
    if (marker) engine.Destroy(marker.Get());
  _markers.clear();
  if (_canvas) engine.Destroy(_canvas.Get());
  _canvas = nullptr;
  _text = nullptr;
}

void DebugView::Refresh() {
  engine::Engine& engine = engine::Engine::Current();
  if (_text) {
    const engine::RenderSystem* render = engine.Get<engine::RenderSystem>();
    // With no render system the figures come from a default RenderStats, while the clock's figures
    // are still real.
    _text->SetText(FrameFigures(engine.Clock(), render ? render->Stats() : engine::RenderStats{}));
  }
  const std::vector<Mark> marks = Gather(engine);
  // A mark object per mark, reused frame to frame; the ones left over go.
  while (_markers.size() > marks.size()) {
    if (_markers.back()) engine.Destroy(_markers.back().Get());
    _markers.pop_back();
  }
  for (size_t i = 0; i < marks.size(); ++i) {
    // The index test must come first, since it keeps `_markers[i]` in range. A new object is
    // either appended or put into a slot whose reference has become empty; the other slots keep
    // their objects.
    if (i == _markers.size() || !_markers[i]) {
      engine::GameObject* marker = engine.CreateGameObject("DebugView Mark", &transform());
      auto* renderer = marker->AddComponent<engine::MeshRenderer>();
      renderer->SetSharedMaterial(_material);
      if (i == _markers.size())
        _markers.emplace_back(marker);
      else
        _markers[i] = marker;
    }
    engine::GameObject* marker = _markers[i].Get();
    marker->transform().SetPosition(marks[i].center);
    marker->transform().SetRotation(marks[i].rotation);
    // The scale is local while position and rotation are set in world terms, so the sizes hold
    // only as long as the view's own object is unscaled.
    marker->transform().SetLocalScale(marks[i].size);
    // All markers share one white material, so the colour is set per renderer, and again each time
    // because a slot may now show another kind of mark.
    marker->GetComponent<engine::MeshRenderer>()->SetTint(marks[i].color);
  }
}
