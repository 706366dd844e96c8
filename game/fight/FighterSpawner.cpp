/*
 * Places fighters at the authored points during Awake, then makes a second pass over those placed
 * to start their idle animations.
 */
#include "game/fight/FighterSpawner.h"

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/Tween.h"
#include "game/fight/EnemyAnimator.h"

namespace Controllers {

void FighterSpawner::Reflect(engine::FieldVisitor& v) {
  v("_fightersQuantity", _fightersQuantity)("fighterPoint", fighterPoint);
}

void FighterSpawner::Awake() {
  _fighter.clear();
  // The loop indexes fighterPoint directly, so the quantity may not exceed its size: 5 fighters
  // with 3 points become 3. Zero or less places none.
  if (static_cast<int32_t>(fighterPoint.size()) < _fightersQuantity)
    _fightersQuantity = static_cast<int32_t>(fighterPoint.size());
  engine::Engine& engine = gameObject().GetEngine();
  std::shared_ptr<engine::Template> tpl;
  for (int32_t i = 0; i < _fightersQuantity; ++i) {
    engine::GameObject* point = fighterPoint[i].Get();
    if (!point) {
      // A missing point still uses up its turn: with 3 wanted and the second missing, two are
      // placed, even if a fourth point exists.
      spdlog::error("FighterSpawner '{}': fighter point {} is missing", gameObject().Name(), i);
      continue;
    }
    // Loaded at the first usable point and shared by the later ones.
    if (!tpl) tpl = engine.Resources().Load<engine::Template>(FighterTemplatePath);
    engine::GameObject* placed = engine.Instantiate(*tpl, point->transform().Position(), glm::quat(1, 0, 0, 0));
    fighter.Reset(placed);
    _fighter.emplace_back(placed);
    // Facing world -Z, toward the crowd; a zero-length tween turns it on its first tween step.
    engine::Tweens::Rotate(placed->transform(), glm::vec3(0, 180, 0), 0.f, engine::RotateMode::Fastest);
  }
  for (const auto& f : _fighter)
    if (engine::GameObject* placed = f.Get())
      if (auto* animator = placed->GetComponent<Enemy::Fighter::EnemyAnimator>()) animator->IdleAnimation();
}

}  // namespace Controllers
