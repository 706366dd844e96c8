#pragma once
// The level's light: alternates green and red phases of random length, plays the cue
// and announces every change through the class-wide OnColorChanged. A red phase
// cannot end while a finger is on the screen.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

class EventPayload;

namespace UI::Traffic {

class TrafficLights : public engine::Component {
  ENGINE_COMPONENT(TrafficLights)
 public:
  enum class ActiveColor : int32_t { GREEN = 0, RED = 1 };
  // A handler of OnColorChanged: a member function of the listener taking the new colour.
  template <class R>
  using Traffic = void (R::*)(ActiveColor);

  // Shared by every light; listeners run in the order they subscribed. Because it is
  // class-wide, every listener removes itself before it is destroyed.
  static inline engine::Event<ActiveColor> OnColorChanged;
  // With the player's red warning on: raised once per green, RedWarningTime game
  // seconds before it ends (the lamp blinks, a rising tick sounds).
  static inline engine::Event<> OnRedWarning;
  static constexpr float RedWarningTime = 0.6f;  // game seconds

  // Stores the phase bounds, whole seconds from the level's data. Touches neither the
  // colour, the timer nor the work flag.
  void Initialize(int minGreenTime, int maxGreenTime, int minRedTime, int maxRedTime);
  // Neither resets the timer or the colour: a later StartWork resumes the phase.
  void StartWork() { _isWork = true; }
  void StopWork() { _isWork = false; }

  ActiveColor ColorType() const { return _colorType; }
  bool IsWorking() const { return _isWork; }
  float CurrentTime() const { return _currentTime; }          // game seconds into this phase
  float RandomGreenTime() const { return _randomGreenTime; }  // length of the current or last green
  float RandomRedTime() const { return _randomRedTime; }      // length of the current or last red

  // Bus handler of OnFingerOnScreen ("fingerOnScreen": bool).
  void OnSetState(const EventPayload* parameters);

  void Reflect(engine::FieldVisitor& v) override;

 protected:
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

 private:
  void ChangeColor();
  void WarnOfRed();
  void Red();
  void Green();

  // The authored bounds are overwritten by Initialize before play.
  float _minGreenTime = 0;  // seconds
  float _maxGreenTime = 0;  // seconds; also the threshold of the release rule
  float _minRedTime = 0;    // seconds
  float _maxRedTime = 0;    // seconds
  float _randomGreenTime = 0;
  float _randomRedTime = 0;  // 0 at creation, so the first working step turns green
  float _currentTime = 0;    // game seconds spent in the current phase
  bool _isWork = false;
  ActiveColor _colorType = ActiveColor::RED;
  bool _isCanSwichRed = false;  // the last finger state heard: while true red cannot end
  bool _warned = false;         // this green's red warning has been given
};

}  // namespace UI::Traffic
