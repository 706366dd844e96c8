#pragma once
// Reports the game's usage to the analytics service: the start of every session with
// a running count, a one-time first-session event, and the start, completion and
// failure of each level attempt tagged with the player's level number. Nothing in the
// game reads anything back, and no behaviour depends on delivery.
#include "engine/core/Sequence.h"
#include "game/core/SceneSingleton.h"

namespace engine {
class AnalyticsClient;
}

class AmplitudeManager : public SceneSingleton<AmplitudeManager> {
  ENGINE_COMPONENT(AmplitudeManager)
 public:
  // The key in the engine's preference store: "session_start" events sent so far.
  static constexpr const char* kSessionCountKey = "session_count";

  // Takes the shared client, initialises it with the project's API key and sends
  // "session_start" with the count including this session, then stores the count.
  // The level logic starts after this component (its first frame comes later).
  void Start() override;

  // "session_first", once per installation (remembered as FirstStart in the save).
  void SentEventSessionFisrt();
  // "level_started", "level_completed", "level_failed", each with "level_id" = the
  // stored LevelNumber at the moment of sending.
  void SentEventLevelStart();
  void SentEventLevelCompleted();
  void SentEventLevelFailled();

 private:
  // Called before the first frame, an operation sets the client up itself rather
  // than lose its event.
  engine::AnalyticsClient& Client();
  void SendLevelEvent(const char* name);
  engine::Sequence SessionStart();

  engine::AnalyticsClient* amplitude = nullptr;  // the shared client; owned by the client library
};
