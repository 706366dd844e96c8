#pragma once
// The loading screen: loads the next scene in build order in the background, fills
// its bar no faster than progressAnimationMultiplier per second, and lets the scene
// switch only once the bar is full.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"

#include "engine/ui/Image.h"

class LoadScreenController : public engine::Component {
  ENGINE_COMPONENT(LoadScreenController)
 public:
  void Reflect(engine::FieldVisitor& v) override;
  float CurrentValue() const { return currentValue; }

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Ref<engine::ui::Image> progressBar;
  std::shared_ptr<engine::AsyncOperation> loadOperation;
  float currentValue = 0;
  float targetValue = 0;
  float progressAnimationMultiplier = 0.25f;  // fill units per second of game time, 0..1
};
