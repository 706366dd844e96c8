#pragma once
// Helpers of the services tests: an engine with the services registered, tone clips
// written into the test's content folder, and a capture of what the code logs.
#include <string>
#include <vector>

#include "engine/audio/AudioSubsystem.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/RecordingHapticsBackend.h"
#include "game/services/ServicesRegistration.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/EngineFixture.h"

namespace services_test {

class ServicesTest : public testing_support::EngineTest {
 protected:
  ServicesTest() {
    RegisterServicesComponents(engine->Registry());
    // Set up before a test captures the log, so the one "sound is off" line stays out of it.
    engine->Add<engine::AudioSubsystem>(engine::AudioSettings{.silent = true});
    engine::Haptics::Shared().SetHapticsEnabled(true);
    engine::Haptics::Shared().Recorder()->Clear();
  }

  // A mono tone of `seconds` at 8 kHz, as "<path>.wav" below the content folder.
  void WriteTone(const std::string& path, double seconds, double hz = 440.0) {
    const int rate = 8000;
    auto bytes = audiotest::Wav({.sampleRate = rate}, audiotest::Sine(static_cast<int>(seconds * rate), rate, hz));
    content.Write(path + ".wav", std::string(bytes.begin(), bytes.end()));
  }

  const std::vector<engine::HapticPulse>& Pulses() { return engine::Haptics::Shared().Recorder()->Pulses(); }
};

}  // namespace services_test
