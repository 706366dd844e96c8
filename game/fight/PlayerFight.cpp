#include "game/fight/PlayerFight.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "game/core/EventManager.h"
#include "game/fight/CrowdController.h"
#include "game/fight/EnemyCrowd.h"
#include "game/services/AudioManager.h"

namespace {
// The path is walked looking this fraction of its length ahead.
constexpr float kLookAhead = 0.1f;
// Turning to face the course after a walk takes this long (game time).
constexpr float kTurnDuration = 0.1f;
// The blend value of a member sent on by the end of a fight: a full run.
constexpr float kRunBlend = 10.f;
}  // namespace

// Found on creation rather than on the first frame, so a member is ready for a fight
// from the moment it exists.
void PlayerFight::Awake() {
  _playerDeath.Reset(gameObject().GetComponent<Player::PlayerDeath>());
  _playerAnimator.Reset(gameObject().GetComponent<Player::PlayerAnimator>());
  _playerMovement.Reset(gameObject().GetComponent<Player::PlayerMovement>());
  // The walk's room is taken now, with the member, rather than in the fight.
  _walk.path.Reserve(_waypoints.size());
  _walk.lookAhead = kLookAhead;
}

void PlayerFight::Start() {
  if (Player::PlayerDeath* death = _playerDeath.Get()) death->OnDeath.Add(this, &PlayerFight::OnStop);
}

void PlayerFight::Init(engine::Transform* target, float moveDuration, bool die) {
  if (!target) {
    RunToFinish();
    return;
  }
  if (Player::PlayerMovement* movement = _playerMovement.Get()) movement->SetEnabled(false);
  _target.Reset(target);
  const glm::vec3 position = transform().Position();
  _waypoints[0] = position;
  // One unit short of the target, on the side the crowd comes from.
  _waypoints[2] = target->Position() - glm::vec3(0, 0, 1);
  // The middle point needs the end point: a random x across the track, on the ground.
  _waypoints[1] = glm::vec3(engine::Random::Range(-2.f, 2.f), 0.f, (_waypoints[2].z + position.z) * 0.5f);
  StartWalk(moveDuration, die);
}

void PlayerFight::StartWalk(float moveDuration, bool die) {
  if (_moveTween) _moveTween->Kill(false);
  _walk.path.Assign(_waypoints);
  _moveTween = engine::Tweens::Path(transform(), _walk, moveDuration, *this);
  _moveTween->SetEase(engine::Ease::Linear);
  engine::Ref<PlayerFight> self(this);
  _moveTween->OnComplete([self, die] {
    if (PlayerFight* fight = self.Get()) fight->Arrive(die);
  });
}

void PlayerFight::Arrive(bool die) {
  _moveTween.reset();
  engine::Tweens::Rotate(transform(), glm::vec3(0.f), kTurnDuration, engine::RotateMode::Fastest);
  StartSequence(Attack(die));
  engine::Ref<PlayerFight> self(this);
  engine::Tweens::DelayedCall(
      ReleaseDelay,
      [self] {
        if (PlayerFight* fight = self.Get()) fight->Release();
      },
      true);
}

engine::Sequence PlayerFight::Attack(bool die) {
  if (Player::PlayerAnimator* animator = _playerAnimator.Get()) animator->OnFight();
  EnemyCrowd* found = _target ? _target->gameObject().GetComponent<EnemyCrowd>() : nullptr;
  // An enemy gone or already dead is nobody to trade with: the member strikes
  // nothing, counts nothing and lives on, and its release sends it to the finish.
  if (!found || found->IsDeath()) co_return;
  engine::Ref<EnemyCrowd> enemy(found);
  enemy->Provoked();
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("fight", 1.f, false, 2, 1.f);
  co_await engine::WaitForSeconds(StrikeDuration);
  // Each enemy is counted once, by the blow that kills it.
  EnemyCrowd* struck = enemy.Get();
  if (struck && !struck->IsDeath()) {
    struck->Death();
    EventPayload count;
    if (engine::GameObject* crowd = struck->Crowd())
      count.Set(CrowdController::CountedCrowdKey, engine::Ref<engine::GameObject>(crowd));
    EventManager::TriggerEvent(CustomEventType::CrowdCount, count);
  }
  // Once its blow is under way the member pays for it. A member already dead (a
  // shot that landed during the strike) must not die twice: a second death would
  // report it to the level logic again.
  if (die && _isCanFight)
    if (Player::PlayerDeath* death = _playerDeath.Get()) death->Death(false);
}

void PlayerFight::Release() {
  if (Player::PlayerAnimator* animator = _playerAnimator.Get()) animator->OffFight();
  if (!_isCanFight) return;
  if (Player::PlayerMovement* movement = _playerMovement.Get()) {
    movement->SetEnabled(true);
    movement->StartMoveToFinish();
  }
}

void PlayerFight::LeaveCrowd() {
  if (_isCanFight) return;
  if (Player::PlayerDeath* death = _playerDeath.Get()) death->Death(false);
}

void PlayerFight::OnStop(engine::GameObject*) {
  _isCanFight = false;
  if (_moveTween) {
    _moveTween->Kill(false);
    _moveTween.reset();
  }
}

void PlayerFight::Move() {
  engine::Tweens::Rotate(transform(), glm::vec3(0.f), kTurnDuration, engine::RotateMode::Fastest);
  if (Player::PlayerMovement* movement = _playerMovement.Get()) movement->SetEnabled(true);
  if (Player::PlayerAnimator* animator = _playerAnimator.Get()) {
    animator->OffFight();
    animator->Move(kRunBlend);
  }
}

void PlayerFight::RunToFinish() {
  Move();
  if (Player::PlayerMovement* movement = _playerMovement.Get()) movement->StartMoveToFinish();
}

void PlayerFight::StopMove() {
  if (Player::PlayerMovement* movement = _playerMovement.Get()) movement->Stop();
  if (Player::PlayerAnimator* animator = _playerAnimator.Get()) animator->Idle();
}
