/*
 * Pushes a level's two fog colours into shared materials when LevelLogic builds the level.
 */
#include "game/core/LevelTheme.h"

#include "engine/core/FieldVisitor.h"
#include "engine/render/Material.h"

void LevelTheme::Reflect(engine::FieldVisitor& v) {
  v("_fogMaterialGround", _fogMaterialGround)("_fogMaterialCamera", _fogMaterialCamera);
}

void LevelTheme::Initialize(glm::vec4 fogColorGround, glm::vec4 fogColorCamera) {
  // A material that is not set is skipped; the other still gets its colour.
  if (_fogMaterialGround) _fogMaterialGround->SetColor(engine::Material::FogColorProperty, fogColorGround);
  if (_fogMaterialCamera) _fogMaterialCamera->SetColor(fogColorCamera);
}
