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
constexpr float ShadowFadeHeight = 10.0f; // units above the ground where a shadow is faintest

// Registration keeps a slot index in the component, so removal is O(1) and a frame
// walks a packed array.
template <class T>
void Insert(std::vector<T*>& list, T& item, int& slot) {
  if (slot >= 0) return;
  slot = static_cast<int>(list.size());
  list.push_back(&item);
}

template <class T, class SlotOf>
void Erase(std::vector<T*>& list, T& item, int& slot, SlotOf slotOf) {
  if (slot < 0 || slot >= static_cast<int>(list.size()) || list[slot] != &item) {
    slot = -1;
    return;
  }
  T* last = list.back();
  list[slot] = last;
  slotOf(*last) = slot;
  list.pop_back();
  slot = -1;
}

// The first of several, by creation order, so the choice does not depend on the order
// components were enabled in.
template <class T>
T* Oldest(const std::vector<T*>& list) {
  T* best = nullptr;
  for (T* item : list)
    if (!best || item->InstanceId() < best->InstanceId()) best = item;
  return best;
}

// Planes of the view volume (normals inward), from the combined matrix.
std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& m) {
  auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  std::array<glm::vec4, 6> planes{row(3) + row(0), row(3) - row(0), row(3) + row(1),
                                  row(3) - row(1), row(3) + row(2), row(3) - row(2)};
  for (glm::vec4& p : planes) p /= std::max(glm::length(glm::vec3(p)), 1e-12f);
  return planes;
}

bool SphereVisible(const std::array<glm::vec4, 6>& planes, glm::vec3 centre, float radius) {
  for (const glm::vec4& p : planes)
    if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
  return true;
}

}  // namespace

RenderSystem::RenderSystem(Engine& engine, Window& window)
    : _engine(engine), _window(window), _renderer(std::make_unique<Renderer>()) {
  _defaultMaterial = std::make_shared<const Material>(ShaderKind::Lit);
  _eyeMesh = std::make_shared<const Mesh>(Mesh::Box({1.0f, 1.0f, 1.0f}));
  _eyeMaterial = std::make_shared<Material>(ShaderKind::Unlit);
  _splashes.resize(256);
  // Components enabled before this system existed register now.
  for (const auto& object : engine.Objects()) {
    if (!object || object->IsDestroyed() || !object->ActiveInHierarchy()) continue;
    for (const auto& component : object->Components()) {
      if (!component->Enabled()) continue;
      Component* c = component.get();
      if (auto* r = dynamic_cast<MeshRenderer*>(c)) Add(*r);
      else if (auto* cam = dynamic_cast<Camera*>(c)) Add(*cam);
      else if (auto* l = dynamic_cast<DirectionalLight*>(c)) Add(*l);
      else if (auto* f = dynamic_cast<Fog*>(c)) Add(*f);
      else if (auto* p = dynamic_cast<ParticleSystem*>(c)) Add(*p);
      else if (auto* t = dynamic_cast<TrailRenderer*>(c)) Add(*t);
      else if (auto* s = dynamic_cast<SpriteRenderer*>(c)) Add(*s);
    }
  }
}

RenderSystem::~RenderSystem() {
  // Components that outlive this system must not reach back into it.
  for (MeshRenderer* r : _meshes) r->_renderSlot = -1;
  for (Camera* c : _cameras) c->_renderSlot = -1;
  for (DirectionalLight* l : _lights) l->_renderSlot = -1;
  for (Fog* f : _fogs) f->_renderSlot = -1;
  for (ParticleSystem* p : _particles) p->_renderSlot = -1;
  for (TrailRenderer* t : _trails) t->_renderSlot = -1;
  for (SpriteRenderer* s : _sprites) s->_renderSlot = -1;
}

RenderSystem* RenderSystem::Of(Engine& engine) { return engine.GetSubsystem<RenderSystem>(); }

void RenderSystem::Add(MeshRenderer& r) { Insert(_meshes, r, r._renderSlot); }
void RenderSystem::Remove(MeshRenderer& r) {
  Erase(_meshes, r, r._renderSlot, [](MeshRenderer& x) -> int& { return x._renderSlot; });
}
void RenderSystem::Add(Camera& c) { Insert(_cameras, c, c._renderSlot); }
void RenderSystem::Remove(Camera& c) {
  Erase(_cameras, c, c._renderSlot, [](Camera& x) -> int& { return x._renderSlot; });
}
void RenderSystem::Add(DirectionalLight& l) { Insert(_lights, l, l._renderSlot); }
void RenderSystem::Remove(DirectionalLight& l) {
  Erase(_lights, l, l._renderSlot, [](DirectionalLight& x) -> int& { return x._renderSlot; });
}
void RenderSystem::Add(Fog& f) { Insert(_fogs, f, f._renderSlot); }
void RenderSystem::Remove(Fog& f) {
  Erase(_fogs, f, f._renderSlot, [](Fog& x) -> int& { return x._renderSlot; });
}
void RenderSystem::Add(ParticleSystem& p) { Insert(_particles, p, p._renderSlot); }
void RenderSystem::Remove(ParticleSystem& p) {
  Erase(_particles, p, p._renderSlot, [](ParticleSystem& x) -> int& { return x._renderSlot; });
}
void RenderSystem::Add(TrailRenderer& t) { Insert(_trails, t, t._renderSlot); }
void RenderSystem::Remove(TrailRenderer& t) {
  Erase(_trails, t, t._renderSlot, [](TrailRenderer& x) -> int& { return x._renderSlot; });
}
void RenderSystem::Add(SpriteRenderer& s) { Insert(_sprites, s, s._renderSlot); }
void RenderSystem::Remove(SpriteRenderer& s) {
  Erase(_sprites, s, s._renderSlot, [](SpriteRenderer& x) -> int& { return x._renderSlot; });
}

Camera* RenderSystem::ActiveCamera() const {
  Camera* best = nullptr;
  for (Camera* c : _cameras)
    if (!best || c->Priority() > best->Priority() ||
        (c->Priority() == best->Priority() && c->InstanceId() < best->InstanceId()))
      best = c;
  return best;
}

const std::shared_ptr<const Mesh>& RenderSystem::ResolveMesh(MeshRenderer& r) {
  if (r._meshDirty || !r._mesh) {
    r._mesh = r._meshAsset ? r._meshAsset->GetMesh() : _primitives.Get(r._shape);
    r._meshDirty = false;
  }
  return r._mesh;
}

const std::shared_ptr<const Texture>& RenderSystem::ResolveTexture(SpriteRenderer& s) {
  if (s._texture) return s._texture;
  switch (s._sprite) {
    case SpriteShape::Splash: {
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

void RenderSystem::Render() {
  const glm::ivec2 drawable = _window.DrawableSize();
  if (drawable.x <= 0 || drawable.y <= 0) return;  // minimised: nothing to draw into

  Camera* camera = ActiveCamera();
  Fog* fog = Oldest(_fogs);
  glm::vec4 background = camera ? camera->BackgroundColor() : _defaultBackground;
  if (fog && fog->PaintsBackground()) background = glm::vec4(glm::vec3(fog->Color()), 1.0f);
  _renderer->SetClearColor(background);
  if (!camera) {
    _renderer->Clear(drawable);
    return;
  }

  const float aspect = static_cast<float>(drawable.x) / static_cast<float>(drawable.y);
  const CameraView view{camera->ViewMatrix(), camera->ProjectionMatrix(aspect)};
  DirectionalLight* light = Oldest(_lights);
  _renderer->SetLight(light ? light->Settings() : LightSettings{});
  FogSettings fogSettings;
  fogSettings.enabled = false;
  _renderer->SetFog(fog ? fog->Settings() : fogSettings);

  _renderer->BeginFrame(view, drawable);
  DrawMeshes(FrustumPlanes(view.projection * view.view));
  for (ParticleSystem* p : _particles) _renderer->DrawParticles(p->Simulation());
  for (TrailRenderer* t : _trails) _renderer->DrawTrail(t->GetTrail());
  DrawSprites();
  _renderer->EndFrame();

  if (++_framesSincePrune >= PruneInterval) {
    _framesSincePrune = 0;
    _primitives.Prune();
  }
}

void RenderSystem::DrawMeshes(const std::array<glm::vec4, 6>& frustum) {
  for (MeshRenderer* r : _meshes) {
    const std::shared_ptr<const Mesh>& mesh = ResolveMesh(*r);
    if (!mesh || mesh->Indices().empty()) continue;
    const glm::mat4& model = r->transform().LocalToWorld();
    const Bounds& bounds = mesh->Bounds();
    const glm::vec3 scale{glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                          glm::length(glm::vec3(model[2]))};
    const glm::vec3 centre{model * glm::vec4(bounds.Center(), 1.0f)};
    const float radius = 0.5f * glm::length(bounds.Size()) * std::max({scale.x, scale.y, scale.z});

    if (SphereVisible(frustum, centre, radius)) {
      _renderer->DrawMesh(mesh, r->_material ? r->_material : _defaultMaterial, model, r->_tint);
      if (r->_face) {
        // Two upright eyes on the +Z side, a little above the middle, half sunk in.
        const glm::vec3 size = bounds.Size();
        const glm::vec3 eyeScale{0.14f * size.x, 0.24f * size.y, std::max(0.06f * size.z, 0.01f)};
        for (float side : {-1.0f, 1.0f}) {
          const glm::vec3 at{bounds.Center().x + side * 0.2f * size.x, bounds.Center().y + 0.08f * size.y,
                             bounds.max.z};
          const glm::mat4 eye = glm::scale(glm::translate(model, at), eyeScale);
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
}

void RenderSystem::DrawSprites() {
  for (SpriteRenderer* s : _sprites) {
    const std::shared_ptr<const Texture>& texture = ResolveTexture(*s);
    const glm::mat4& model = s->transform().LocalToWorld();
    const glm::vec3 size = s->_facing == SpriteFacing::Ground ? glm::vec3(s->_size.x, 1.0f, s->_size.y)
                                                                : glm::vec3(s->_size.x, s->_size.y, 1.0f);
    _renderer->DrawSprite(texture, glm::scale(model, size), s->_color, s->_facing);
  }
}

}  // namespace engine
