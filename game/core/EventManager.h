#pragma once
// The global event bus: game-wide happenings keyed by CustomEventType, with an
// optional payload. Listeners run synchronously inside TriggerEvent, in the order
// they were added, over a copy of the list taken when the dispatch begins. With no
// bus in the loaded scenes every operation does nothing.
#include <functional>
#include <map>
#include <string>

#include "engine/core/Event.h"
#include "game/core/CustomEventType.h"
#include "game/core/EventPayload.h"
#include "game/core/SceneSingleton.h"

// The ordered listeners of one event type.
using CustomEvent = engine::Event<const EventPayload*>;

// A payload of one value that its raiser keeps, so raising it in play takes nothing
// from the heap: its entry is made with the raiser (at a level's load), even for a
// raiser that raises it once. One raised again from inside its own dispatch gets a
// payload of its own, so the listeners after it still read the value they were
// raised with.
class KeptPayload {
 public:
  explicit KeptPayload(std::string key) : _key(std::move(key)) { _payload.Set(_key, 0); }
  void Raise(CustomEventType type, EventValue value);

 private:
  std::string _key;
  EventPayload _payload;
  bool _raising = false;  // inside its dispatch
};

class EventManager : public SceneSingleton<EventManager> {
  ENGINE_COMPONENT(EventManager)
 public:
  template <class R>
  static void AddListener(CustomEventType type, R* receiver, void (R::*handler)(const EventPayload*)) {
    EventManager* bus = Instance();
    if (!bus) return;
    bus->eventDictionary[type].Add(receiver, handler);
  }
  template <class R>
  static void RemoveListener(CustomEventType type, R* receiver, void (R::*handler)(const EventPayload*)) {
    EventManager* bus = Instance();
    if (!bus) return;
    auto it = bus->eventDictionary.find(type);
    if (it != bus->eventDictionary.end()) it->second.Remove(receiver, handler);
  }
  // `payload` may be null for the events that carry none.
  static void TriggerEvent(CustomEventType type, const EventPayload* payload = nullptr);
  static void TriggerEvent(CustomEventType type, const EventPayload& payload) { TriggerEvent(type, &payload); }

  // Sees every event raised on a bus, before its listeners (the run summary records them).
  using Observer = std::function<void(CustomEventType, const EventPayload*)>;
  static void SetObserver(Observer observer) { _observer = std::move(observer); }

  // Created empty with the bus, so listeners may register before any of its callbacks.
  std::map<CustomEventType, CustomEvent> eventDictionary;

 private:
  static inline Observer _observer;
};
