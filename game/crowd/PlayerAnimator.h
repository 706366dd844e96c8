#pragma once
// The one way game code talks to a crowd member's animator: the run blend, the fight
// flag, the freeze at death and the victory dance.
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Player {

class PlayerAnimator : public engine::Component {
  ENGINE_COMPONENT(PlayerAnimator)
 public:
  // The animator's key for its "BlendMove" float, computed once for every member.
  static constexpr int BlendMove = engine::AnimatorController::StringToHash("BlendMove");

  // "BlendMove" <- value: the run speed shown (movement passes speed x 8 on input,
  // speed x 15 on the automatic run; a fight passes 10).
  void Move(float value);
  // "BlendMove" <- 0.
  void Idle();
  // The "Fight" flag on and off.
  void OnFight();
  void OffFight();
  // Switches the animator off, freezing the pose where it is; nothing turns it back on.
  void Death();
  // The victory dance on real time, so it goes on while the game clock is frozen at
  // the finish, from a random point of the clip so the members celebrate out of step.
  void Victory();

  engine::Animator* GetAnimator() const { return _animator.Get(); }

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::Animator> _animator;  // on this object, found on creation
};

}  // namespace Player
