#pragma once
// Keyboard and controller focus over the buttons a press could reach now: enabled,
// interactable and focusable buttons, laid out on screen with some size and not
// covered at their centre. So a panel over a screen keeps the focus among its own
// buttons, and a screen hidden by scaling it to nothing has none.
//
//   Tab, Shift+Tab   the next, the previous button in reading order (rows top to
//                    bottom, left to right within a row), wrapping at the ends
//   arrows, D-pad    the nearest button that way; with none that way it stays
//   Enter, south     presses the focused button: drawn pressed while held, clicked
//                    on release if the focus is still on it, as a mouse click is
//
// The ring shows from the first navigation input (that first Tab or arrow only shows
// it; Enter and the south button also press) and hides when the mouse moves or
// presses or a finger touches, keeping the focus for the next time. While the ring
// shows, a focused button that can no longer be reached (hidden, covered, greyed or
// gone) hands the focus to the main button of what is up (`focusFirst`), else to the
// first in reading order; with no button to reach there is no focus (play has none).
// Until the player moves it, the focus goes to the main button as soon as that can be
// reached, so a screen that grows in over a few frames opens on its main button.
// Nothing here runs while the ring is hidden and no navigation key is pressed, so a
// player who only clicks (and the bots) meet the interface exactly as before.
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"

namespace engine {
class InputState;
}

namespace engine::ui {

class Button;

class FocusNavigator {
 public:
  // The button a press at a window point would land on (the interface's hit test
  // over the current layout).
  using HitTest = std::function<Button*(glm::vec2)>;

  // Frame step 2, after the pointer: this frame's navigation keys against the layout.
  // True when it clicked a button (whose listeners may have changed the layout).
  bool Update(const InputState& input, const HitTest& hit, glm::vec2 screenSize);

  Button* Focused() const { return _focused.Get(); }  // kept while the ring is hidden
  bool IsShown() const { return _shown && _focused.Get(); }
  // The button Enter or the south button went down on, while it is held.
  Button* Pressed() const { return _pressed.Get(); }
  // The held press clicks nothing on release: a control took the key for itself.
  void CancelPress();
  // Focuses `button` and shows the ring (none: hides it).
  void Focus(Button* button);

  // The buttons the focus can go to now, in reading order.
  std::vector<Button*> Reachable(const HitTest& hit, glm::vec2 screenSize) const;

 private:
  bool CanReach(Button& button, const HitTest& hit, glm::vec2 screenSize) const;
  void SetFocus(Button* button);
  Button* MainOf(const std::vector<Button*>& reachable) const;
  Button* Next(const std::vector<Button*>& reachable, int step) const;
  Button* Toward(const std::vector<Button*>& reachable, glm::vec2 direction) const;
  void SetHeld(Button* button);

  Ref<Button> _focused;
  Ref<Button> _pressed;
  bool _shown = false;
  bool _placedByUs = false;  // the focus went where it is on its own, not by the player's keys
  glm::vec2 _pointer{0.0f};  // where the mouse was last frame; a move hides the ring
  bool _pointerKnown = false;
};

}  // namespace engine::ui
