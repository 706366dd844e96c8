#pragma once
// A crowd member's part in a fight against an enemy crowd: its ordinary movement is
// switched off, it walks a short curved path to the destination it was given, turns
// to face the course, strikes (killing its enemy and, when told so, itself), and a
// member that survives is handed back to its movement with the run to the finish on.
#include <array>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/Tween.h"
#include "game/crowd/PlayerAnimator.h"
#include "game/crowd/PlayerDeath.h"
#include "game/crowd/PlayerMovement.h"

class PlayerFight : public engine::Component {
  ENGINE_COMPONENT(PlayerFight)
 public:
  // Seconds of real time from arriving to giving the member back to its movement.
  static constexpr float ReleaseDelay = 0.31f;
  // Seconds of game time from the strike to the enemy's death.
  static constexpr float StrikeDuration = 0.3f;

  // Called by the enemy crowd once per member per fight: walk for `moveDuration`
  // seconds of game time to one unit in front of `target`; with `die` the member
  // trades its life for the enemy standing there. With no target left there is
  // nothing to walk to, and the member runs on; so does a member whose enemy is gone
  // or already dead when it gets there: nobody is struck, nothing is counted.
  void Init(engine::Transform* target, float moveDuration, bool die);
  // For a member still in the live crowd that has already died (a waiting character
  // shot in a runner's place, then touched and taken in): it cannot fight, so its
  // death is told once more, now that everyone who keeps the crowd listens, and its
  // body is removed as a fight death's is. Nothing happens to a living member.
  void LeaveCrowd();
  // The enemy crowd's end of fight for a member left over: face the course, movement
  // back on, fight pose off, full run blend.
  void Move();
  // A member left over with no place to wait at: Move, and the run to the finish at once.
  void RunToFinish();
  // Stops the member as its movement's Stop does and sets the run blend to 0.
  void StopMove();

  bool IsCanFight() const { return _isCanFight; }
  const std::array<glm::vec3, 3>& Waypoints() const { return _waypoints; }

 protected:
  void Awake() override;
  void Start() override;

 private:
  void StartWalk(float moveDuration, bool die);
  void Arrive(bool die);
  engine::Sequence Attack(bool die);
  void Release();
  void OnStop(engine::GameObject* dying);

  engine::Ref<Player::PlayerDeath> _playerDeath;        // on this object, found on creation
  engine::Ref<Player::PlayerAnimator> _playerAnimator;  // found on creation
  engine::Ref<Player::PlayerMovement> _playerMovement;  // found on creation
  engine::Ref<engine::Transform> _target;               // destination of the current walk
  engine::TweenPtr _moveTween;                          // the running walk, or none
  bool _isCanFight = true;                              // false once the member has died
  std::array<glm::vec3, 3> _waypoints{};                // start, middle, end of the walk
  engine::PathWalk _walk;                               // the curve through them, kept with its room
};
