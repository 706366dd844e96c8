#pragma once
// The confetti over the finish line, fired when the crowd finishes. It listens from
// the moment it is enabled for good: the finish happens once per level.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/EventPayload.h"

class FinishConfetti : public engine::Component {
  ENGINE_COMPONENT(FinishConfetti)
 protected:
  void OnEnable() override;
  void Start() override;

 private:
  void PlayVFX(const EventPayload* payload);

  engine::Ref<engine::ParticleSystem> _finishConfettiVFX;  // on this object, found on the first frame
};
