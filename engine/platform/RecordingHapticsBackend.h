#pragma once
// The desktop haptics backend: plays nothing, remembers the pulses it was given, in
// order, so tests can read what a phone would have felt. Only the newest are kept, so
// an evening of play does not grow with every pulse.

#include <cstddef>
#include <vector>

#include "engine/platform/Haptics.h"

namespace engine {

class RecordingHapticsBackend final : public HapticsBackend {
 public:
  static constexpr std::size_t kKept = 256;

  RecordingHapticsBackend() { _pulses.reserve(kKept); }

  // The room is kept from the start, so a pulse in play takes nothing from the heap
  // (a deque let go of a block and took a new one every few pulses).
  void Play(const HapticPulse& pulse) override {
    if (_pulses.size() == kKept) _pulses.erase(_pulses.begin());
    _pulses.push_back(pulse);
  }

  const std::vector<HapticPulse>& Pulses() const { return _pulses; }
  void Clear() { _pulses.clear(); }

 private:
  std::vector<HapticPulse> _pulses;  // oldest first, at most kKept
};

}  // namespace engine
