#include "game/crowd/PlayerGrayscale.h"

#include "engine/core/FieldVisitor.h"
#include "engine/render/MeshRenderer.h"

namespace Player {

void PlayerGrayscale::Reflect(engine::FieldVisitor& v) { v("_mesh", _mesh)("_grayscaleMaterial", _grayscaleMaterial); }

void PlayerGrayscale::OnEnable() {
  _savedMaterial.clear();
  engine::GameObject* body = _mesh.Get() ? _mesh.Get() : &gameObject();
  std::vector<engine::MeshRenderer*> renderers;
  // The body's own objects wake after this one when the character is created, so
  // they still read as inactive here.
  body->GetComponentsInChildren(renderers, true);
  for (engine::MeshRenderer* r : renderers) _savedMaterial.push_back({r, r->SharedMaterial()});
}

void PlayerGrayscale::EnableGrayScale() {
  if (!_grayscaleMaterial) return;
  for (auto& s : _savedMaterial)
    if (auto* r = s.renderer.Get()) r->SetSharedMaterial(_grayscaleMaterial);
}

void PlayerGrayscale::DisableGrayscale() {
  for (auto& s : _savedMaterial)
    if (auto* r = s.renderer.Get()) r->SetSharedMaterial(s.material);
}

}  // namespace Player
