#include "game/services/AmplitudeManager.h"

#include "engine/platform/AnalyticsClient.h"
#include "engine/platform/PreferenceStore.h"
#include "game/save/SaveManager.h"

void AmplitudeManager::Start() {
  Client();
  StartSequence(SessionStart());
}

engine::AnalyticsClient& AmplitudeManager::Client() {
  if (!amplitude) {
    amplitude = &engine::AnalyticsClient::Instance();
    // The project's key is the client's configured one; its default is the key the
    // game was built with, and a setting may replace it.
    amplitude->Initialize();
  }
  return *amplitude;
}

engine::Sequence AmplitudeManager::SessionStart() {
  engine::PreferenceStore& preferences = engine::PreferenceStore::Shared();
  int counter = preferences.GetInt(kSessionCountKey, 0) + 1;
  engine::EventProperties properties{{kSessionCountKey, counter}};
  co_await engine::WaitUntil([this] { return amplitude != nullptr; });
  amplitude->LogEvent("session_start", properties);
  // Stored only once sent, so a session that ends before this does not count.
  preferences.SetInt(kSessionCountKey, counter);
}

void AmplitudeManager::SentEventSessionFisrt() {
  // Without the save there is no way to remember it was sent; sending it on every
  // load would be wrong, so nothing is sent.
  SaveManager* save = SaveManager::Instance();
  if (!save) return;
  if (save->GetInt(SaveKey::FirstStart, 0) == 0) Client().LogEvent("session_first");
  save->SetInt(SaveKey::FirstStart, 1);
}

void AmplitudeManager::SentEventLevelStart() { SendLevelEvent("level_started"); }

void AmplitudeManager::SentEventLevelCompleted() { SendLevelEvent("level_completed"); }

void AmplitudeManager::SentEventLevelFailled() { SendLevelEvent("level_failed"); }

void AmplitudeManager::SendLevelEvent(const char* name) {
  SaveManager* save = SaveManager::Instance();
  int level = save ? save->GetInt(SaveKey::LevelNumber, 1) : 1;
  Client().LogEvent(name, engine::EventProperties{{"level_id", level}});
}
