/*
 * Deactivates its own object at start unless an input system exists and is playing back.
 */
#include "game/ui/UIReplayBanner.h"

#include "engine/core/GameObject.h"
#include "engine/input/InputSystem.h"

namespace UI {

void UIReplayBanner::Start() {
  engine::InputSystem* input = engine::Input::System();
  if (!input || !input->IsPlayingBack()) gameObject().SetActive(false);
}

}  // namespace UI
