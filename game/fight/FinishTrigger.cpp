#include "game/fight/FinishTrigger.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/core/Core.h"
#include "game/core/EventManager.h"
#include "game/core/PlayersController.h"
#include "game/crowd/PlayerAnimator.h"

void FinishTrigger::Update() { Check(); }

void FinishTrigger::Check() {
  PlayersController* controller = PlayersController::Instance();
  if (!controller) return;
  const float lineZ = transform().Position().z;
  for (size_t i = 0; i < controller->GlobalPlayers.size(); ++i) {
    engine::GameObject* player = controller->GlobalPlayers[i].Get();
    if (!player) continue;
    if (player->transform().Position().z > lineZ && !IsPlayerCounted(player)) {
      _players.emplace_back(player);
      ++counter;
    }
  }
  // The win needs every live member past the line. A member that crossed and then
  // died stays counted, so the count alone could cover a member still on the course;
  // asking each live member avoids paying out for runners that never arrived.
  size_t live = 0;
  controller->ForEachLive([&](engine::GameObject*) { ++live; });
  if (live == 0 || _isDone) return;
  if (static_cast<size_t>(counter) < live) return;
  bool everyoneCounted = true;
  controller->ForEachLive([&](engine::GameObject* p) { everyoneCounted = everyoneCounted && IsPlayerCounted(p); });
  if (!everyoneCounted) return;
  _isDone = true;
  StartSequence(LastPlayerFinished());
}

bool FinishTrigger::IsPlayerCounted(const engine::GameObject* player) const {
  return std::any_of(_players.begin(), _players.end(), [player](const auto& p) { return p.Get() == player; });
}

engine::Sequence FinishTrigger::LastPlayerFinished() {
  EventManager::TriggerEvent(CustomEventType::Finish);
  co_await engine::WaitForSeconds(0.1);
  PlayersController* controller = PlayersController::Instance();
  size_t survivors = controller ? controller->Live().size() : 0;
  // A shot fired before the finish can still land in this tenth of a second; if it
  // took the last member, the level logic has already lost the level.
  if (survivors == 0) co_return;
  SetVictoryAnim();
  if (Core* core = Core::Instance())
    core->SetTimeScale(0);
  else
    engine::Time::SetTimeScale(0);
  EventManager::TriggerEvent(CustomEventType::OnWin, EventPayload{{"playerValue", static_cast<int32_t>(survivors)}});
}

void FinishTrigger::SetVictoryAnim() {
  for (const auto& p : _players)
    if (engine::GameObject* player = p.Get())
      if (auto* animator = player->GetComponent<Player::PlayerAnimator>()) animator->Victory();
}
