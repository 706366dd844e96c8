#include "game/services/AmplitudeManager.h"

#include <gtest/gtest.h>

#include "engine/platform/AnalyticsClient.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "game/save/SaveManager.h"
#include "game/save/XmlSaveImplementation.h"
#include "tests/game/services/ServicesTestSupport.h"

using engine::LoggedEvent;

namespace {

// Each "start" is a fresh engine over the same data folder: the preference store and
// the save file carry what the earlier runs left, as on a real installation.
class AmplitudeManagerTest : public services_test::ServicesTest {
 protected:
  AmplitudeManagerTest() {
    engine::PreferenceStore::Shared() = engine::PreferenceStore(*engine::DataFolder::Open(data.Path()));
    engine::AnalyticsClient::SetObserver([this](const LoggedEvent& e) { events.push_back(e); });
    Boot();
  }
  ~AmplitudeManagerTest() override {
    engine::AnalyticsClient::SetObserver(nullptr);
    engine::PreferenceStore::Shared() = engine::PreferenceStore();
  }

  // The objects of a start-up scene: the save and the analytics manager.
  void Boot() {
    auto* go = engine->CreateGameObject("Core");
    save = go->AddComponent<SaveManager>(std::make_unique<XmlSaveImplementation>(data.Path()));
    amplitude = go->AddComponent<AmplitudeManager>();
  }
  // Quits (the save is written) and starts again.
  void Restart() {
    engine->SendApplicationQuit();
    engine.reset();
    engine = std::make_unique<engine::Engine>();
    engine->Resources().SetRoots({content.Path()});
    RegisterServicesComponents(engine->Registry());
    Boot();
  }
  static int StoredSessions() { return engine::PreferenceStore::Shared().GetInt(AmplitudeManager::kSessionCountKey); }

  testing_support::TempDir data;
  std::vector<LoggedEvent> events;
  SaveManager* save = nullptr;
  AmplitudeManager* amplitude = nullptr;
};

TEST_F(AmplitudeManagerTest, AFreshInstallationCountsItsFirstSessionAndSendsTheFirstStartOnce) {
  EXPECT_TRUE(events.empty()) << "nothing before the first frame";
  Frames(2);                           // the sequence's wait for the client ends at its first test, a frame later
  amplitude->SentEventSessionFisrt();  // the level logic's first frame
  EXPECT_EQ(events, (std::vector<LoggedEvent>{{"session_start", {{"session_count", 1}}}, {"session_first", {}}}));
  EXPECT_EQ(StoredSessions(), 1);
  EXPECT_EQ(save->GetInt(SaveKey::FirstStart, 0), 1);
  EXPECT_TRUE(engine::AnalyticsClient::Instance().IsInitialized());

  amplitude->SentEventSessionFisrt();  // the next level load
  EXPECT_EQ(events.size(), 2u);
  Frames(30);
  EXPECT_EQ(events.size(), 2u) << "one session_start per creation";
}

TEST_F(AmplitudeManagerTest, EveryLaterStartCountsOneMoreAndNeverRepeatsTheFirstStart) {
  Frames(2);
  amplitude->SentEventSessionFisrt();
  for (int run = 2; run <= 3; ++run) {
    Restart();
    events.clear();
    Frames(2);
    amplitude->SentEventSessionFisrt();
    EXPECT_EQ(events, (std::vector<LoggedEvent>{{"session_start", {{"session_count", run}}}})) << "run " << run;
    EXPECT_EQ(StoredSessions(), run);
  }
}

TEST_F(AmplitudeManagerTest, LevelEventsCarryTheStoredLevelNumberAtTheMomentOfSending) {
  Frames(2);
  events.clear();
  amplitude->SentEventLevelStart();  // nothing stored yet: level 1
  save->SetInt(SaveKey::LevelNumber, 3);
  amplitude->SentEventLevelStart();
  amplitude->SentEventLevelFailled();  // a retry keeps the number
  amplitude->SentEventLevelStart();
  amplitude->SentEventLevelCompleted();
  save->SetInt(SaveKey::LevelNumber, 4);  // the win screen's next button
  amplitude->SentEventLevelStart();
  auto level = [](const char* name, int id) { return LoggedEvent{name, {{"level_id", id}}}; };
  EXPECT_EQ(events, (std::vector<LoggedEvent>{level("level_started", 1), level("level_started", 3),
                                              level("level_failed", 3), level("level_started", 3),
                                              level("level_completed", 3), level("level_started", 4)}));
}

TEST_F(AmplitudeManagerTest, AnEventAskedForBeforeTheFirstFrameIsStillSent) {
  save->SetInt(SaveKey::LevelNumber, 2);
  amplitude->SentEventLevelStart();
  EXPECT_EQ(events, (std::vector<LoggedEvent>{{"level_started", {{"level_id", 2}}}}));
  Frames(2);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].name, "session_start");
}

TEST_F(AmplitudeManagerTest, TheCountComesFromThePreferencesNotTheSave) {
  engine::PreferenceStore::Shared().SetInt(AmplitudeManager::kSessionCountKey, 41);
  Frames(2);
  EXPECT_EQ(events.at(0), (LoggedEvent{"session_start", {{"session_count", 42}}}));
  EXPECT_EQ(engine::PreferenceStore(*engine::DataFolder::Open(data.Path())).GetInt("session_count"), 42)
      << "written to the preferences file at once";
  EXPECT_FALSE(std::filesystem::exists(data.Path() / "GameSettingsSave.xml")) << "the save waits for a pause or quit";
}

}  // namespace
