#pragma once
// Short haptic pulses (a light selection tick, a heavy impact) behind one global
// on/off switch, played through a backend. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

enum class HapticKind { Selection, HeavyImpact };

const char* HapticKindName(HapticKind kind);  // "selection", "heavy_impact"

// One pulse as handed to a backend.
struct HapticPulse {
  HapticKind kind = HapticKind::Selection;
  std::int64_t frame = -1;  // from the frame source; -1 when none is set
  double seconds = 0.0;     // steady-clock time since the Haptics object was made
};

// Plays pulses on a device. No fallback to a plain vibration motor.
class HapticsBackend {
 public:
  virtual ~HapticsBackend() = default;
  virtual void Play(const HapticPulse& pulse) = 0;
};

class RecordingHapticsBackend;

class Haptics {
 public:
  // The process-wide haptics the game drives (desktop: a recording backend).
  static Haptics& Shared();

  Haptics();  // with a RecordingHapticsBackend
  explicit Haptics(std::unique_ptr<HapticsBackend> backend);

  // A pulse of the given kind, or nothing at all while haptics are switched off.
  void Play(HapticKind kind);
  void Selection() { Play(HapticKind::Selection); }
  void HeavyImpact() { Play(HapticKind::HeavyImpact); }

  // The global switch the game's vibration setting drives; on by default.
  void SetHapticsEnabled(bool enabled) { _enabled = enabled; }
  bool HapticsEnabled() const { return _enabled; }

  // Stamps pulses with the program's frame number (the engine's frame counter lives
  // above this layer, so the program hands it in).
  void SetFrameSource(std::function<std::int64_t()> frameSource);

  // Each pulse played also goes to `rumble` when set: a connected game controller.
  void SetRumble(std::function<void(const HapticPulse&)> rumble) { _rumble = std::move(rumble); }

  HapticsBackend& Backend() { return *_backend; }
  // The recording backend when that is the one in use, else null.
  RecordingHapticsBackend* Recorder();

 private:
  std::unique_ptr<HapticsBackend> _backend;         // never null
  std::function<std::int64_t()> _frameSource;       // empty: frame -1
  std::function<void(const HapticPulse&)> _rumble;  // empty: no controller
  bool _enabled = true;
  double _startSeconds = 0.0;  // steady clock at construction
};

}  // namespace engine
