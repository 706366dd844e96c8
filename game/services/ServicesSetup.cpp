/*
 * Brings up audio, preferences, haptics and analytics for one run and later detaches the engine
 * from what outlasts it. The audio subsystem is added to the engine, while the other three are
 * reached through shared instances that have to be pointed at the new run.
 */
#include "game/services/ServicesSetup.h"

#include <spdlog/spdlog.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSubsystem.h"
#include "engine/core/Engine.h"
#include "engine/platform/AnalyticsClient.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/PreferenceStore.h"

void StartServices(engine::Engine& engine, const engine::DataFolder& folder, const ServicesSettings& settings) {
  engine::AudioSettings audio;
  audio.silent = settings.silent;
  engine.Add<engine::AudioSubsystem>(audio);
  engine::RegisterAudioComponents(engine.Registry());

  // Must come before Configure below, which is handed this same store.
  engine::PreferenceStore::Shared() = engine::PreferenceStore(folder);

  engine::Engine* clock = &engine;
  engine::Haptics::Shared().SetFrameSource([clock] { return clock->Clock().frameCount; });

  engine::AnalyticsClient& analytics = engine::AnalyticsClient::Instance();
  // Checked last, so audio, preferences and haptics already follow the new run when this returns
  // early.
  if (analytics.IsConfigured()) {
    spdlog::warn("[analytics] still set up for an earlier run; the settings of this run are not applied");
    return;
  }
  engine::AnalyticsSettings analyticsSettings;
  analyticsSettings.endpoint = settings.analyticsEndpoint;
  // An empty key leaves the default in place, whereas an empty endpoint is passed on as it is.
  if (!settings.analyticsApiKey.empty()) analyticsSettings.apiKey = settings.analyticsApiKey;
  analytics.Configure(folder, engine::PreferenceStore::Shared(), analyticsSettings);
}

void StopServices(std::chrono::milliseconds uploadWait) {
  engine::AnalyticsClient& analytics = engine::AnalyticsClient::Instance();
  if (analytics.IsConfigured()) analytics.Flush(uploadWait);
  analytics.Shutdown();
  // The frame source points into the engine, which is going away.
  engine::Haptics::Shared().SetFrameSource(nullptr);
}
