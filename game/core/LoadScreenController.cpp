/*
 * Start begins loading the scene after the active one but holds back its activation; Update then
 * moves the shown fill toward the load's progress and lifts the hold once the fill is exactly 1.
 */
#include "game/core/LoadScreenController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"

void LoadScreenController::Reflect(engine::FieldVisitor& v) {
  v("progressBar", progressBar)("progressAnimationMultiplier", progressAnimationMultiplier);
}

void LoadScreenController::Start() {
  progressAnimationMultiplier = std::clamp(progressAnimationMultiplier, 0.f, 1.f);
  currentValue = 0;
  targetValue = 0;
  if (auto* bar = progressBar.Get()) bar->SetFillAmount(0);
  loadOperation = engine::SceneManagement::LoadSceneAsync(engine::SceneManagement::ActiveSceneBuildIndex() + 1);
  loadOperation->allowSceneActivation = false;
}

void LoadScreenController::Update() {
  if (!loadOperation) return;
  // A progress of 0.9 counts as a full bar, so 0.45 gives a target of 0.5.
  targetValue = loadOperation->progress / 0.9f;
  float step = progressAnimationMultiplier * engine::Time::DeltaTime();
  // Landing on the target when it is within one step avoids overshooting. With a multiplier of
  // 0.25 and a 0.02 s frame the step is 0.005.
  if (std::abs(targetValue - currentValue) <= step)
    currentValue = targetValue;
  else
    currentValue += targetValue > currentValue ? step : -step;
  // A bar within float tolerance of full reads as full, so it shows exactly 1 before
  // the game scene may show.
  if (std::abs(currentValue - 1.f) <= 1e-5f) currentValue = 1.f;
  if (auto* bar = progressBar.Get()) bar->SetFillAmount(currentValue);
  if (currentValue == 1.f) loadOperation->allowSceneActivation = true;
}
