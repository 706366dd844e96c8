/*
 * Shows the character's splash in its own two colours, either in place or after moving it under
 * another parent.
 */
#include "game/crowd/CharacterEffect.h"

#include <spdlog/spdlog.h>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "game/crowd/Splash.h"

namespace Player {

void CharacterEffect::Reflect(engine::FieldVisitor& v) {
  v("_color", _color)("_colorParticle", _colorParticle)("_splash", _splash);
}

void CharacterEffect::ShowSplash() {
  Splash* splash = _splash.Get();
  if (!splash) {
    spdlog::error("CharacterEffect on '{}': _splash is not set", gameObject().Name());
    return;
  }
  splash->Show(_color, _colorParticle);
}

void CharacterEffect::ShowSplash(engine::Transform* parent) {
  // Moved before it is shown. Without a splash this line does nothing, and the call below logs the
  // error.
  if (Splash* splash = _splash.Get()) splash->transform().SetParent(parent, true);
  ShowSplash();
}

}  // namespace Player
