#pragma once
// Walks the screens through one level for a look at them, without a level behind
// them: the bus events a level would raise, at fixed frames, so a screenshot of a
// given frame always shows the same screen.
//
//   frame  1  the crowd size and the countdown  (start screen up)
//   frame 30  the shop's looks open; frame 100 they close
//   frame 110 play starts                       (gameplay screen)
//   frame 230 the settings panel opens          (paused)
//   frame 290 its options page                  (paused)
//   frame 350 it closes; frame 362 a win with the whole crowd home
//   frame 560 the win screen goes and a loss comes instead
#include <cstdint>

#include "engine/core/Component.h"

namespace UI {

class ScreensShowcase : public engine::Component {
  ENGINE_COMPONENT(ScreensShowcase)
 public:
  void Reflect(engine::FieldVisitor& v) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  int32_t _crowd = 12;  // the crowd shown, and the survivors of the win
  int64_t _frame = 0;   // frames since the first one
};

}  // namespace UI
