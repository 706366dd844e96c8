#pragma once
// What the fight and finish tests share: an engine with the game's real content
// folder behind the test's own, the animation system, the bus, the crowd list, and
// a probe that records the fight and finish events with the game time they came at.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "game/core/EventManager.h"
#include "game/core/PlayersController.h"
#include "tests/support/EngineFixture.h"

namespace fight_testing {

struct RaisedEvent {
  CustomEventType type;
  double gameTime;
  double realTime;
  int32_t value;  // "playerValue" of OnWin, else 0
};

class EventRecorder : public engine::Component {
  ENGINE_COMPONENT(EventRecorder)
 public:
  std::vector<RaisedEvent> events;

  int Count(CustomEventType type) const {
    int n = 0;
    for (const auto& e : events) n += e.type == type;
    return n;
  }
  const RaisedEvent* First(CustomEventType type) const {
    for (const auto& e : events)
      if (e.type == type) return &e;
    return nullptr;
  }

 protected:
  void OnEnable() override {
    EventManager::AddListener(CustomEventType::Finish, this, &EventRecorder::Record<CustomEventType::Finish>);
    EventManager::AddListener(CustomEventType::OnWin, this, &EventRecorder::Record<CustomEventType::OnWin>);
    EventManager::AddListener(CustomEventType::Fight, this, &EventRecorder::Record<CustomEventType::Fight>);
    EventManager::AddListener(CustomEventType::CrowdCount, this, &EventRecorder::Record<CustomEventType::CrowdCount>);
  }

 private:
  // The bus does not tell a handler which event it serves: one entry point per type.
  template <CustomEventType T>
  void Record(const EventPayload* p) {
    events.push_back({T, engine::Time::GameTime(), engine::Time::UnscaledTime(), p ? p->GetInt("playerValue") : 0});
  }
};

// Keeps GlobalPlayers to the live crowd as the level logic does: a member that dies
// leaves the list.
class CrowdKeeper : public engine::Component {
  ENGINE_COMPONENT(CrowdKeeper)
 public:
  void OnPlayerDeth(engine::GameObject* member);
};

class FightTest : public testing_support::EngineTest {
 protected:
  FightTest();

  // A crowd member as the game builds one (movement, animator, hit points, death,
  // ragdoll, splash and fight moves on the blocky rig), in the live crowd.
  engine::GameObject* SpawnMember(glm::vec3 position);
  // The same character standing in the level, not yet in the crowd (a waiting one).
  engine::GameObject* SpawnWaiting(glm::vec3 position);
  // Takes a waiting character into the live crowd as the level logic does when it is
  // picked up: from now on its death is heard.
  void Join(engine::GameObject* member);
  // Play has started: members read the pointer and may run to the finish.
  void StartGameplay() { EventManager::TriggerEvent(CustomEventType::OnGameplayStart); }
  // Runs frames until `done` holds or `seconds` of game time have passed.
  template <class F>
  void RunUntil(F done, double seconds) {
    const double end = engine::Time::GameTime() + seconds;
    while (!done() && engine::Time::GameTime() < end - 1e-9) Frames(1);
  }
  static constexpr double kFrame = 1.0 / 60;

  engine::InputSystem& input;
  PlayersController* players = nullptr;
  EventRecorder* recorder = nullptr;
  CrowdKeeper* keeper = nullptr;

 private:
  std::shared_ptr<engine::Template> _member;
};

}  // namespace fight_testing
