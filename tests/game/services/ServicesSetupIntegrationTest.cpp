/*
 * Runs the game's services once from start to stop against a local HTTP server, then checks what
 * arrived there and what stayed on disk. RunAndCheck builds the engine, sends the session and
 * level events, stops the services, and only then reads the server's accepted events and a freshly
 * opened preference store. The wait for three events has to come before the checks on them,
 * because they travel over HTTP. Its result becomes the exit code of the child process that the
 * test starts.
 */
#include "game/services/ServicesSetup.h"

#include <cstdlib>
#include <iostream>

#include <gtest/gtest.h>

#include "engine/audio/AudioSubsystem.h"
#include "engine/platform/AnalyticsClient.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "game/save/SaveManager.h"
#include "game/save/XmlSaveImplementation.h"
#include "game/services/AmplitudeManager.h"
#include "game/services/ServicesRegistration.h"
#include "tests/engine/platform/AnalyticsTestServer.h"
#include "tests/support/EngineFixture.h"

namespace {

// A run of the game's services as the program sets them up, with a real HTTP server
// on this machine as the analytics service. The shared analytics client is the
// process's (other tests log into it too), so the run happens in a process of its own.
bool RunAndCheck() {
  bool ok = true;
  // Failures add up in `ok` without stopping the run, so one run can name several failed checks on
  // stderr; the exit code alone decides the parent test.
  auto check = [&ok](bool condition, const char* what) {
    if (!condition) std::cerr << "failed: " << what << "\n";
    ok = ok && condition;
  };
  engine::test::AnalyticsTestServer server;
  testing_support::TempDir data;
  auto folder = engine::DataFolder::Open(data.Path());
  check(server.Listening() && folder.has_value(), "server and data folder");
  if (!ok) return false;
  {
    // The engine lives in this inner block, so it is destroyed before the server's records and the
    // stored preferences are read.
    engine::Engine engine;
    RegisterServicesComponents(engine.Registry());
    ServicesSettings settings;
    settings.silent = true;
    settings.analyticsEndpoint = server.Url();
    StartServices(engine, *folder, settings);
    check(engine.Get<engine::AudioSubsystem>() && engine.Get<engine::AudioSubsystem>()->IsSilent(), "silent sound");
    auto* core = engine.CreateGameObject("Core");
    auto* save = core->AddComponent<SaveManager>(std::make_unique<XmlSaveImplementation>(data.Path()));
    auto* amplitude = core->AddComponent<AmplitudeManager>();
    // Set before the level event is sent: this 5 is the level_id looked for below.
    save->SetInt(SaveKey::LevelNumber, 5);
    engine.RunFrame(1.f / 60.f);
    amplitude->SentEventSessionFisrt();
    engine.RunFrame(1.f / 60.f);
    amplitude->SentEventLevelStart();
    StopServices(std::chrono::seconds(20));
  }
  check(server.WaitForAcceptedEvents(3), "three events delivered");
  std::vector<std::string> names;
  for (const auto& event : server.AcceptedEvents()) names.push_back(event["event_type"]);
  check(names == (std::vector<std::string>{"session_first", "session_start", "level_started"}), "event order");
  for (const auto& request : server.Requests())
    check(request.body["api_key"] == "0be1910bb679ad25af6efab8b50a6121", "the game's key");
  for (const auto& event : server.AcceptedEvents()) {
    if (event["event_type"] == "session_start") check(event["event_properties"]["session_count"] == 1, "count");
    if (event["event_type"] == "level_started") check(event["event_properties"]["level_id"] == 5, "level");
  }
  engine::PreferenceStore stored(*folder);
  check(stored.GetInt("session_count") == 1, "session_count stored");
  check(stored.GetString(engine::AnalyticsSettings::kDeviceIdKey) ==
            std::string(server.AcceptedEvents().at(0)["device_id"]),
        "device id kept in the preferences");
  check(engine::AnalyticsClient::Instance().Stats().queued == 0, "queue emptied");
  return ok;
}

TEST(ServicesSetupIntegration, AGameRunDeliversItsEventsAndKeepsItsCountsInTheDataFolder) {
  // The threadsafe style runs the test binary again for the child, so the shared analytics client
  // starts unused there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(RunAndCheck() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace
