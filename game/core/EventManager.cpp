/*
 * Gives event types their text names and delivers each raised event, first to the shared observer,
 * then to the listeners the bus's table holds for its type.
 */
#include "game/core/EventManager.h"

const char* ToString(CustomEventType type) {
  switch (type) {
    case CustomEventType::OnAddPlayer: return "OnAddPlayer";
    case CustomEventType::OnGameplayStart: return "OnGameplayStart";
    case CustomEventType::OnWin: return "OnWin";
    case CustomEventType::OnLose: return "OnLose";
    case CustomEventType::OnBuy: return "OnBuy";
    case CustomEventType::Finish: return "Finish";
    case CustomEventType::CrowdCount: return "CrowdCount";
    case CustomEventType::Fight: return "Fight";
    case CustomEventType::TimerChange: return "TimerChange";
    case CustomEventType::OnCoinChange: return "OnCoinChange";
    case CustomEventType::OnPlayerChange: return "OnPlayerChange";
    case CustomEventType::OnFingerOnScreen: return "OnFingerOnScreen";
    case CustomEventType::OnSettings: return "OnSettings";
  }
  return "Unknown";
}

void EventManager::TriggerEvent(CustomEventType type, const EventPayload* payload) {
  EventManager* bus = Instance();
  if (!bus) return;
  if (_observer) _observer(type, payload);
  // Looked up with find, so raising an event that has no listeners adds no empty entry to the
  // table.
  auto it = bus->eventDictionary.find(type);
  if (it == bus->eventDictionary.end()) return;
  // Invoke runs over the list as it was when it began, so a dispatch survives
  // listeners that remove themselves or destroy the bus's own table entry owner.
  it->second.Invoke(payload);
}

// If a listener hearing 5 raises 6 from here, the dispatch of 6 runs to its end before the
// remaining listeners hear 5, and both values stay intact.
void KeptPayload::Raise(CustomEventType type, EventValue value) {
  if (_raising) {
    EventPayload own;
    own.Set(_key, std::move(value));
    EventManager::TriggerEvent(type, own);
    return;
  }
  _raising = true;
  _payload.Set(_key, std::move(value));
  EventManager::TriggerEvent(type, _payload);
  _raising = false;
}
