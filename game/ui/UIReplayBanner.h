#pragma once
// A label that shows only while a recorded run plays back ("REPLAY"), so a watched
// run is never taken for the player's own. It hides its object otherwise.
//
//   {"type": "UIReplayBanner"}
#include "engine/core/Component.h"

namespace UI {

class UIReplayBanner : public engine::Component {
  ENGINE_COMPONENT(UIReplayBanner)
 protected:
  void Start() override;
};

}  // namespace UI
