/*
 * Turns a request for a haptic into a pulse stamped with frame and time, then hands it to the
 * backend and after that to the rumble callback, if one is set. Both receive the same pulse, and
 * the enabled switch is tested before either.
 */
#include "engine/platform/Haptics.h"

#include <cassert>
#include <chrono>

#include "engine/platform/RecordingHapticsBackend.h"

namespace engine {

namespace {

// The steady clock does not jump when the system time is changed, so pulse times never run
// backwards.
double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

const char* HapticKindName(HapticKind kind) {
  switch (kind) {
    case HapticKind::Selection: return "selection";
    case HapticKind::HeavyImpact: return "heavy_impact";
  }
  return "unknown";
}

Haptics& Haptics::Shared() {
  static Haptics shared;
  return shared;
}

Haptics::Haptics() : Haptics(std::make_unique<RecordingHapticsBackend>()) {}

Haptics::Haptics(std::unique_ptr<HapticsBackend> backend)
    : _backend(std::move(backend)), _startSeconds(SteadySeconds()) {
  assert(_backend && "haptics need a backend");
}

void Haptics::Play(HapticKind kind) {
  // Returning here also leaves the frame source uncalled.
  if (!_enabled) return;
  HapticPulse pulse;
  pulse.kind = kind;
  pulse.frame = _frameSource ? _frameSource() : -1;
  pulse.seconds = SteadySeconds() - _startSeconds;
  _backend->Play(pulse);
  if (_rumble) _rumble(pulse);
}

void Haptics::SetFrameSource(std::function<std::int64_t()> frameSource) { _frameSource = std::move(frameSource); }

RecordingHapticsBackend* Haptics::Recorder() { return dynamic_cast<RecordingHapticsBackend*>(_backend.get()); }

}  // namespace engine
