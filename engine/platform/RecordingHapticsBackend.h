#pragma once
// The desktop haptics backend: plays nothing, remembers the pulses it was given, in
// order, so tests can read what a phone would have felt. Only the newest are kept, so
// an evening of play does not grow with every pulse.

#include <cstddef>
#include <deque>

#include "engine/platform/Haptics.h"

namespace engine {

class RecordingHapticsBackend final : public HapticsBackend {
 public:
  static constexpr std::size_t kKept = 256;

  void Play(const HapticPulse& pulse) override {
    if (_pulses.size() == kKept) _pulses.pop_front();
    _pulses.push_back(pulse);
  }

  const std::deque<HapticPulse>& Pulses() const { return _pulses; }
  void Clear() { _pulses.clear(); }

 private:
  std::deque<HapticPulse> _pulses;  // oldest first, at most kKept
};

}  // namespace engine
