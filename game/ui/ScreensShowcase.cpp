/*
 * Plays a fixed script from a frame counter: Start raises the opening events, then each Update
 * advances the counter and runs the step with that number, if there is one. A step raises a bus
 * event or calls a screen found by type at that moment; if none is found, the call is dropped and
 * not retried.
 */
#include "game/ui/ScreensShowcase.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"
#include "game/core/EventManager.h"
#include "game/ui/UILooksPanel.h"
#include "game/ui/UISettingsScreen.h"
#include "game/ui/UIWinScreen.h"

namespace UI {

void ScreensShowcase::Reflect(engine::FieldVisitor& v) { v("crowd", _crowd); }

void ScreensShowcase::Start() {
  // The payload key is matched as text, so its spelling has to stay the same as the listeners'.
  EventManager::TriggerEvent(CustomEventType::OnPlayerChange, EventPayload{{"quantyti", _crowd}});
  EventManager::TriggerEvent(CustomEventType::TimerChange, EventPayload{{"timerText", std::string("0:45")}});
}

void ScreensShowcase::Update() {
  engine::Engine& engine = gameObject().GetEngine();
  // Incremented before the test, so the first Update is frame 1 and each step runs once.
  switch (++_frame) {
    case 30:
      if (auto* looks = engine.FindObjectOfType<UILooksPanel>()) looks->Open();
      break;
    case 100:
      if (auto* looks = engine.FindObjectOfType<UILooksPanel>()) looks->Close();
      break;
    case 110:
      EventManager::TriggerEvent(CustomEventType::OnGameplayStart);
      EventManager::TriggerEvent(CustomEventType::TimerChange, EventPayload{{"timerText", std::string("0:38")}});
      break;
    case 230:
      if (auto* settings = engine.FindObjectOfType<UISettingsScreen>()) settings->ShowSettings();
      break;
    case 290:
      if (auto* settings = engine.FindObjectOfType<UISettingsScreen>()) settings->ShowOptionsPage();
      break;
    case 350:
      if (auto* settings = engine.FindObjectOfType<UISettingsScreen>()) settings->HideSettings();
      break;
    case 362: EventManager::TriggerEvent(CustomEventType::OnWin, EventPayload{{"playerValue", _crowd}}); break;
    case 560:
      // The win screen is hidden first so that it does not stay up behind the loss.
      if (auto* win = engine.FindObjectOfType<UIWinScreen>()) win->Hide();
      EventManager::TriggerEvent(CustomEventType::OnLose);
      break;
    default: break;
  }
}

}  // namespace UI
