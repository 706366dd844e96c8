#include "engine/ui/FocusNavigator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputState.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {

// Where the focus is seen and navigated from: the ring's element when it is on
// screen, else the button's own rect.
const RectTransform* Anchor(const Button& button) {
  const RectTransform* ring = button.FocusRing();
  const glm::vec4 b = ring && ring->IsLaidOut() ? ring->ScreenBounds() : glm::vec4(0.0f);
  if (b.z > b.x && b.w > b.y) return ring;
  return button.gameObject().GetComponent<RectTransform>();
}

glm::vec4 BoundsOf(const Button& button) {
  const RectTransform* rect = Anchor(button);
  return rect ? rect->ScreenBounds() : glm::vec4(0.0f);
}

glm::vec2 CentreOf(const Button& button) {
  const glm::vec4 b = BoundsOf(button);
  return 0.5f * glm::vec2(b.x + b.z, b.y + b.w);
}

bool Contains(const std::vector<Button*>& buttons, const Button* button) {
  return button && std::find(buttons.begin(), buttons.end(), button) != buttons.end();
}

}  // namespace

bool FocusNavigator::CanReach(Button& button, const HitTest& hit, glm::vec2 screenSize) const {
  if (!button.Focusable() || !button.CanClick()) return false;
  const auto* rect = button.gameObject().GetComponent<RectTransform>();
  if (!rect || !rect->IsLaidOut()) return false;
  const glm::vec2 centre = rect->ScreenCenter();
  if (centre.x < 0.0f || centre.y < 0.0f || centre.x >= screenSize.x || centre.y >= screenSize.y) return false;
  // Scaled to nothing (a hidden screen) contains no point; covered, the hit lands elsewhere.
  return rect->ContainsScreenPoint(centre) && hit(centre) == &button;
}

std::vector<Button*> FocusNavigator::Reachable(const HitTest& hit, glm::vec2 screenSize) const {
  struct Placed {
    Button* button;
    glm::vec2 centre;
    float height;
  };
  std::vector<Placed> placed;
  if (!Engine::HasCurrent()) return {};
  for (Button* button : Engine::Current().Components<Button>().Each())
    if (CanReach(*button, hit, screenSize)) {
      const glm::vec4 b = BoundsOf(*button);
      placed.push_back({button, CentreOf(*button), b.w - b.y});
    }
  std::stable_sort(placed.begin(), placed.end(),
                   [](const Placed& a, const Placed& b) { return a.centre.y < b.centre.y; });
  // Rows: a button whose centre lies within half a height of the row's first one
  // reads beside it; each row reads left to right.
  std::vector<Button*> order;
  order.reserve(placed.size());
  for (std::size_t begin = 0; begin < placed.size();) {
    std::size_t end = begin + 1;
    while (end < placed.size() &&
           placed[end].centre.y - placed[begin].centre.y < 0.5f * std::min(placed[begin].height, placed[end].height))
      ++end;
    std::stable_sort(placed.begin() + static_cast<std::ptrdiff_t>(begin),
                     placed.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const Placed& a, const Placed& b) { return a.centre.x < b.centre.x; });
    for (std::size_t i = begin; i < end; ++i) order.push_back(placed[i].button);
    begin = end;
  }
  return order;
}

Button* FocusNavigator::MainOf(const std::vector<Button*>& reachable) const {
  for (Button* button : reachable)
    if (button->FocusFirst()) return button;
  return reachable.empty() ? nullptr : reachable.front();
}

Button* FocusNavigator::Next(const std::vector<Button*>& reachable, int step) const {
  auto it = std::find(reachable.begin(), reachable.end(), _focused.Get());
  if (it == reachable.end()) return MainOf(reachable);
  const auto count = static_cast<std::ptrdiff_t>(reachable.size());
  const std::ptrdiff_t index = ((it - reachable.begin()) + step % count + count) % count;
  return reachable[static_cast<std::size_t>(index)];
}

Button* FocusNavigator::Toward(const std::vector<Button*>& reachable, glm::vec2 direction) const {
  Button* from = _focused.Get();
  if (!from) return MainOf(reachable);
  const glm::vec4 at = BoundsOf(*from);
  const glm::vec2 centre = CentreOf(*from);
  // Along the direction and across it, on the bounds' axis-aligned sides.
  const bool horizontal = direction.x != 0.0f;
  const float sign = horizontal ? direction.x : direction.y;
  const int axis = horizontal ? 0 : 1;
  const auto low = [](const glm::vec4& b, int i) { return b[i]; };
  const auto high = [](const glm::vec4& b, int i) { return b[i + 2]; };
  Button* best = from;
  float bestCost = 0.0f;
  for (Button* button : reachable) {
    if (button == from) continue;
    const glm::vec4 b = BoundsOf(*button);
    const float ahead = sign * (CentreOf(*button)[axis] - centre[axis]);
    if (ahead < 1.0f) continue;  // not that way, or level with it
    const float gap = std::max(0.0f, sign > 0.0f ? low(b, axis) - high(at, axis) : low(at, axis) - high(b, axis));
    const int other = 1 - axis;
    const float aside = std::max({0.0f, low(b, other) - high(at, other), low(at, other) - high(b, other)});
    // That way means no further aside than ahead: Right never climbs to a button far
    // above. One in line (overlapping across) beats a nearer one off to the side.
    if (aside > ahead) continue;
    const float cost = gap + 3.0f * aside;
    if (best == from || cost < bestCost) {
      best = button;
      bestCost = cost;
    }
  }
  return best;
}

void FocusNavigator::SetFocus(Button* button) { _focused.Reset(button); }

void FocusNavigator::SetHeld(Button* button) {
  if (Button* old = _pressed.Get(); old && old != button) old->_heldByFocus = false;
  _pressed.Reset(button);
  if (button) button->_heldByFocus = true;
}

void FocusNavigator::CancelPress() { SetHeld(nullptr); }

void FocusNavigator::Focus(Button* button) {
  SetFocus(button);
  _placedByUs = false;
  _shown = button != nullptr;
}

bool FocusNavigator::Update(const InputState& input, const HitTest& hit, glm::vec2 screenSize) {
  // The mouse or a finger in use puts the ring away.
  const glm::vec2 pointer = input.PointerPosition();
  if (input.ScreenPointer().down || (_pointerKnown && pointer != _pointer)) _shown = false;
  _pointer = pointer;
  _pointerKnown = true;

  const bool tab = input.KeyDown(Key::Tab);
  const glm::vec2 arrow(static_cast<float>(input.KeyDown(Key::Right)) - static_cast<float>(input.KeyDown(Key::Left)),
                        static_cast<float>(input.KeyDown(Key::Down)) - static_cast<float>(input.KeyDown(Key::Up)));
  const bool moves = tab || arrow != glm::vec2(0.0f);
  const bool pressDown = input.KeyDown(Key::Return) || input.KeyDown(Key::PadSouth);
  const bool pressHeld = input.KeyHeld(Key::Return) || input.KeyHeld(Key::PadSouth);
  if (!_shown && !moves && !pressDown && !_pressed.Get()) return false;

  const std::vector<Button*> reachable = Reachable(hit, screenSize);
  // A screen opens over a few frames: until the player moves the focus, it goes to the
  // main button as soon as that can be reached.
  Button* main = MainOf(reachable);
  if (!Contains(reachable, _focused.Get()) || (_placedByUs && main && main->FocusFirst())) {
    SetFocus(main);
    _placedByUs = true;
  }
  const bool wasShown = _shown;
  if (moves || pressDown) _shown = true;

  // The first navigation input only shows where the focus is.
  if (wasShown && moves && _focused.Get()) {
    Button* focused = _focused.Get();
    if (arrow.y == 0.0f && arrow.x != 0.0f && !focused->onStep.Empty()) {
      focused->onStep.Invoke(static_cast<int>(arrow.x));
    } else if (tab) {
      SetFocus(Next(reachable, input.KeyHeld(Key::Shift) ? -1 : 1));
      _placedByUs = false;
    } else {
      SetFocus(Toward(reachable, arrow.x != 0.0f ? glm::vec2(arrow.x, 0.0f) : glm::vec2(0.0f, arrow.y)));
      _placedByUs = false;
    }
  }

  if (pressDown && !_pressed.Get()) SetHeld(_focused.Get());
  Button* pressed = _pressed.Get();
  if (!pressed) return false;
  if (!Contains(reachable, pressed)) {
    CancelPress();  // it went away under the key
    return false;
  }
  if (pressHeld) return false;
  CancelPress();
  if (pressed != _focused.Get()) return false;  // the focus moved off it meanwhile
  pressed->onClick.Invoke();
  return true;
}

}  // namespace engine::ui
