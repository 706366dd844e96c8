#include "engine/render/RenderSystem.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cassert>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Fog.h"
#include "engine/render/MeshGroup.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/Window.h"

namespace engine {

namespace {

// Every so many frames, shapes and pictures nobody draws any more are let go.
constexpr int PruneInterval = 600;
// Blob shadows lie on the ground plane; they fade as their object rises above it.
constexpr float GroundHeight = 0.0f;
constexpr float ShadowFadeHeight = 10.0f;  // units above the ground where a shadow is faintest

// Planes of the view volume (normals inward), from the combined matrix.
std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& m) {
  // GLM stores columns, so a row is gathered from the same component of each column.
  auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  // A point is inside when -w <= x <= w, and likewise for y and z. The left plane is therefore row
  // 3 plus row 0, the right plane row 3 minus row 0.
  std::array<glm::vec4, 6> planes{row(3) + row(0), row(3) - row(0), row(3) + row(1),
                                  row(3) - row(1), row(3) + row(2), row(3) - row(2)};
  // With normals of length 1, the dot product in SphereVisible is a distance in units and can be
  // compared with a radius.
  for (glm::vec4& p : planes) p /= std::max(glm::length(glm::vec3(p)), 1e-12f);
  return planes;
}

// Rejects a sphere lying wholly behind one plane. Near a corner it may pass a sphere that is just
// outside, which costs a draw but loses nothing visible.
bool SphereVisible(const std::array<glm::vec4, 6>& planes, glm::vec3 centre, float radius) {
  for (const glm::vec4& p : planes)
    if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
  return true;
}

}  // namespace

RenderSystem::RenderSystem(Engine& engine, Window& window)
    : _engine(engine),
      _window(window),
      _renderer(std::make_unique<Renderer>()),
      _meshes(engine.Components<MeshRenderer>()),
      _lights(engine.Components<DirectionalLight>()),
      _fogs(engine.Components<Fog>()),
      _particles(engine.Components<ParticleSystem>()),
      _trails(engine.Components<TrailRenderer>()),
      _sprites(engine.Components<SpriteRenderer>()) {
  _defaultMaterial = std::make_shared<const Material>(ShaderKind::Lit);
  _eyeMesh = _primitives.Get(UnitShape(PrimitiveShape{}).shape);  // the unit box: eyes batch with every other box
  _eyeMaterial = std::make_shared<Material>(ShaderKind::Unlit);
  _splashes.resize(256);
}

RenderSystem::~RenderSystem() = default;

Camera* RenderSystem::ActiveCamera() const { return Camera::Main(_engine); }

const std::shared_ptr<const Mesh>& RenderSystem::ResolveMesh(MeshRenderer& r) {
  if (r._meshDirty || !r._mesh) {
    const ScaledShape unit = r._meshAsset ? ScaledShape{} : UnitShape(r._shape);
    r._mesh = r._meshAsset ? r._meshAsset->GetMesh() : _primitives.Get(unit.shape);
    r._meshScale = unit.scale;
    // The plainer form lies where the shape does: a shape kept at its size has one of
    // its size too, so the part's placement serves both. Made when a group first draws it.
    r._rounding = r._meshAsset || unit.scale != glm::vec3(1.0f) ? 0.0f : LowDetailOf(r._shape).rounding;
    r._lowMesh.reset();
    r._meshDirty = false;
  }
  return r._mesh;
}

// The picture found is stored on the component, so later frames skip the switch.
const std::shared_ptr<const Texture>& RenderSystem::ResolveTexture(SpriteRenderer& s) {
  if (s._texture) return s._texture;
  switch (s._sprite) {
    case SpriteShape::Splash: {
      // Seeds outside 0 to 255 share the end slots, which keeps the index inside the vector.
      auto& slot = _splashes[static_cast<std::size_t>(std::clamp(s._seed, 0, 255))];
      if (!slot) slot = std::make_shared<const Texture>(Texture::Splash(128, static_cast<std::uint32_t>(s._seed) + 1));
      s._texture = slot;
      break;
    }
    case SpriteShape::Disc:
      if (!_disc) _disc = std::make_shared<const Texture>(Texture::SoftDisc(64));
      s._texture = _disc;
      break;
    case SpriteShape::White:
      if (!_white) _white = std::make_shared<const Texture>(Texture::White());
      s._texture = _white;
      break;
  }
  return s._texture;
}

void RenderSystem::SetDynamicResolution(bool on) {
  _dynamicResolution = on;
  _resolution.Reset();
  _renderer->SetResolutionScale(1.0f);
  _renderer->SetWarmAhead(on);
}

void RenderSystem::FrameShown(double seconds, double budgetSeconds) {
  if (!_dynamicResolution) return;
  _resolution.Add(seconds, budgetSeconds);
  _renderer->SetResolutionScale(_resolution.Scale());
}

void RenderSystem::Render() {
  const glm::ivec2 drawable = _window.DrawableSize();
  if (drawable.x <= 0 || drawable.y <= 0) return;  // minimised: nothing to draw into

  Camera* camera = ActiveCamera();
  Fog* fog = _fogs.First();
  glm::vec4 background = camera ? camera->BackgroundColor() : _defaultBackground;
  if (fog && fog->PaintsBackground()) background = glm::vec4(glm::vec3(fog->Color()), 1.0f);
  _renderer->SetClearColor(background);
  if (!camera) {
    _renderer->Clear(drawable);
    return;
  }

  const float aspect = static_cast<float>(drawable.x) / static_cast<float>(drawable.y);
  const CameraView view{camera->ViewMatrix(), camera->ProjectionMatrix(aspect)};
  DirectionalLight* light = _lights.First();
  _renderer->SetLight(light ? light->Settings() : LightSettings{});
  FogSettings fogSettings;
  fogSettings.enabled = false;
  _renderer->SetFog(fog ? fog->Settings() : fogSettings);

  _renderer->BeginFrame(view, drawable);
  DrawMeshes(view, drawable);
  for (ParticleSystem* p : _particles.Each()) _renderer->DrawParticles(p->Simulation());
  for (TrailRenderer* t : _trails.Each()) _renderer->DrawTrail(t->GetTrail());
  DrawSprites();
  _renderer->EndFrame();

  if (++_framesSincePrune >= PruneInterval) {
    _framesSincePrune = 0;
    _primitives.Prune();
  }
}

MeshGroup* RenderSystem::GroupOf(MeshRenderer& r) {
  if (!r._groupResolved) {
    r._groupResolved = true;
    r._group.Reset();
    for (Transform* t = &r.transform(); t; t = t->Parent())
      if (auto* group = t->gameObject().GetComponent<MeshGroup>()) {
        r._group.Reset(group);
        break;
      }
  }
  MeshGroup* group = r._group.Get();
  return group && group->IsActiveAndEnabled() ? group : nullptr;
}

void RenderSystem::PickDetail(MeshGroup& group, float pixelsAtOne) const {
  // A unit at clip w spans pixelsAtOne / w pixels; a part whose rounding spans a pixel
  // or less at the group's nearest point takes its plainer form there, and so anywhere
  // farther. A group reaching behind the camera's plane keeps every part as it is.
  const bool far = _lowDetail && group._nearest > 0.0f;
  const float most = far ? group._nearest / pixelsAtOne : 0.0f;  // units in a pixel
  for (std::size_t i = 0; i < group._parts.size(); ++i) {
    const MeshGroup::PartDetail& detail = group._details[i];
    if (detail.rounding > 0.0f && detail.rounding <= most) group._parts[i].mesh = detail.lowMesh;
  }
}

void RenderSystem::DrawMeshes(const CameraView& view, glm::ivec2 drawable) {
  const glm::mat4 viewProjection = view.projection * view.view;
  const std::array<glm::vec4, 6> frustum = FrustumPlanes(viewProjection);
  // Clip w of a world point, and the pixels a unit spans at w = 1 (the window's, not the
  // smaller picture's of dynamic resolution, so the choice never hangs on the fallback).
  const glm::vec4 clipW{viewProjection[0][3], viewProjection[1][3], viewProjection[2][3], viewProjection[3][3]};
  const float clipWPerUnit = glm::length(glm::vec3(clipW));
  const float pixelsAtOne = 0.5f * static_cast<float>(drawable.y) * std::abs(view.projection[1][1]);
  ++_frame;
  _groups.clear();
  for (MeshRenderer* r : _meshes.Each()) {
    const std::shared_ptr<const Mesh>& mesh = ResolveMesh(*r);
    if (!mesh || mesh->Indices().empty()) continue;
    const glm::mat4& model = r->transform().LocalToWorld();
    const Bounds bounds{mesh->Bounds().min * r->_meshScale, mesh->Bounds().max * r->_meshScale};
    const glm::vec3 scale{glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                          glm::length(glm::vec3(model[2]))};
    const glm::vec3 centre{model * glm::vec4(bounds.Center(), 1.0f)};
    const float radius = 0.5f * glm::length(bounds.Size()) * std::max({scale.x, scale.y, scale.z});

    // A group's parts are gathered whether in view or not, so it keeps one merged mesh
    // however the camera cuts it; it is drawn whole when any part is in view.
    MeshGroup* group = GroupOf(*r);
    const bool visible = SphereVisible(frustum, centre, radius);
    if (group) {
      const float nearest = glm::dot(glm::vec3(clipW), centre) + clipW.w - radius * clipWPerUnit;
      if (group->_frame != _frame) {
        group->_frame = _frame;
        group->_parts.clear();
        group->_details.clear();
        group->_visible = false;
        group->_nearest = nearest;
        _groups.push_back(group);
      }
      group->_visible = group->_visible || visible;
      group->_nearest = std::min(group->_nearest, nearest);
    }
    if (visible || group) {
      const bool unit = r->_meshScale != glm::vec3(1.0f);
      const glm::mat4 placed = unit ? glm::scale(model, r->_meshScale) : model;
      const Material* material = r->_material ? r->_material.get() : _defaultMaterial.get();
      if (group) {
        if (r->_rounding > 0.0f && !r->_lowMesh) r->_lowMesh = _primitives.Get(LowDetailOf(r->_shape).shape);
        group->_parts.push_back({&mesh, material, placed, r->_tint});
        group->_details.push_back({&r->_lowMesh, r->_rounding * std::max({scale.x, scale.y, scale.z})});
      } else
        _renderer->DrawMesh(mesh, r->_material ? r->_material : _defaultMaterial, placed, r->_tint);
      if (r->_face) {
        // Two upright eyes on the +Z side, a little above the middle, half sunk in.
        const glm::vec3 size = bounds.Size();
        const glm::vec3 eyeScale{0.14f * size.x, 0.24f * size.y, std::max(0.06f * size.z, 0.01f)};
        for (float side : {-1.0f, 1.0f}) {
          const glm::vec3 at{bounds.Center().x + side * 0.2f * size.x, bounds.Center().y + 0.08f * size.y,
                             bounds.max.z};
          const glm::mat4 eye = glm::scale(glm::translate(model, at), eyeScale);
          if (group) {
            group->_parts.push_back({&_eyeMesh, _eyeMaterial.get(), eye, r->_eyeColor});
            group->_details.emplace_back();
          } else
            _renderer->DrawMesh(_eyeMesh, _eyeMaterial, eye, r->_eyeColor);
        }
      }
    }

    if (r->_shadow) {
      const float height = centre.y - GroundHeight;
      if (height < -0.05f) continue;  // under the ground
      const float shadowRadius = r->_shadowRadius > 0.0f
                                     ? r->_shadowRadius
                                     : 0.5f * std::max(bounds.Size().x * scale.x, bounds.Size().z * scale.z);
      const glm::vec3 ground{centre.x, GroundHeight, centre.z};
      if (!SphereVisible(frustum, ground, shadowRadius)) continue;
      const float fade = std::clamp(1.0f - height / ShadowFadeHeight, 0.25f, 1.0f);
      _renderer->DrawBlobShadow(ground, shadowRadius, r->_shadowOpacity * fade);
    }
  }
  for (MeshGroup* group : _groups)
    if (group->_visible) {
      PickDetail(*group, pixelsAtOne);
      _renderer->DrawGroup(group->_parts.data(), group->_parts.size());
    }
}

void RenderSystem::DrawSprites() {
  for (SpriteRenderer* s : _sprites.Each()) {
    const std::shared_ptr<const Texture>& texture = ResolveTexture(*s);
    const glm::mat4& model = s->transform().LocalToWorld();
    // Ground sprites lie in the XZ plane, so their second size goes to Z; the others stand in XY.
    const glm::vec3 size = s->_facing == SpriteFacing::Ground ? glm::vec3(s->_size.x, 1.0f, s->_size.y)
                                                              : glm::vec3(s->_size.x, s->_size.y, 1.0f);
    _renderer->DrawSprite(texture, glm::scale(model, size), s->_color, s->_facing);
  }
}

}  // namespace engine
