#pragma once
// Sets the services up for one run of the program and takes them down at its end:
// sound (a device, or the silent backend), the preference store in the data folder,
// the haptics' frame stamps and the analytics client with its queue and uploads.
#include <chrono>
#include <string>

namespace engine {
class DataFolder;
class Engine;
}  // namespace engine

struct ServicesSettings {
  bool silent = false;            // --headless or --nosound: no audio device is opened
  std::string analyticsEndpoint;  // --analytics-endpoint; empty: no event leaves the machine
  std::string analyticsApiKey;    // empty: the key the game was built with
};

// Call once the engine exists and before the first scene loads. Registers the audio
// clip loader and AudioSource; the game's own components are registered apart
// (RegisterServicesComponents). The shared analytics client queues into `folder`
// until StopServices; the next run's StartServices sets it up again, in its own
// folder (a watched replay's scratch copy, then the player's folder once more).
void StartServices(engine::Engine& engine, const engine::DataFolder& folder, const ServicesSettings& settings);

// Gives the analytics uploads up to `uploadWait` to deliver what is queued (whatever
// is left stays in the queue file for the next run), then aborts an upload still in
// flight (within about 10 ms) and stops the upload thread: with the default a quit
// waits at most 0.3 s for a down or slow endpoint. Call it before the engine goes:
// the haptics read the engine's frame count until then.
void StopServices(std::chrono::milliseconds uploadWait = std::chrono::milliseconds(250));
