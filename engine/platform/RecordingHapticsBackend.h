#pragma once
// The desktop haptics backend: plays nothing, remembers every pulse it was given, in
// order, so tests and the run summary can read what a phone would have felt.

#include <vector>

#include "engine/platform/Haptics.h"

namespace engine {

class RecordingHapticsBackend final : public HapticsBackend {
 public:
  void Play(const HapticPulse& pulse) override { _pulses.push_back(pulse); }

  const std::vector<HapticPulse>& Pulses() const { return _pulses; }
  void Clear() { _pulses.clear(); }

 private:
  std::vector<HapticPulse> _pulses;  // oldest first
};

}  // namespace engine
