/*
 * Plays the particle system on its own object when the Finish event arrives.
 */
#include "game/fight/FinishConfetti.h"

#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/EventManager.h"

void FinishConfetti::OnEnable() {
  // Never removed: a disabled confetti still fires at the finish.
  EventManager::AddListener(CustomEventType::Finish, this, &FinishConfetti::PlayVFX);
}

void FinishConfetti::Start() { _finishConfettiVFX.Reset(gameObject().GetComponent<engine::ParticleSystem>()); }

void FinishConfetti::PlayVFX(const EventPayload*) {
  // The reference is empty before Start or without a particle system; Finish then plays nothing.
  if (engine::ParticleSystem* vfx = _finishConfettiVFX.Get()) vfx->Play();
}
