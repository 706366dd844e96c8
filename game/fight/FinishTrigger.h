#pragma once
// The finish line: the plane of constant world z through this object. Every frame it
// counts each live crowd member once, the first time it is found strictly beyond the
// line; once every live member has been counted it runs the finish once: the crowd
// stops (Finish), and 0.1 s of game time later the members that crossed celebrate,
// the game clock stops and OnWin announces the survivors.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class FinishTrigger : public engine::Component {
  ENGINE_COMPONENT(FinishTrigger)
 public:
  bool IsDone() const { return _isDone; }

  int32_t counter = 0;  // members counted so far; never goes down

 protected:
  void Update() override;

 private:
  void Check();
  bool IsPlayerCounted(const engine::GameObject* player) const;
  engine::Sequence LastPlayerFinished();
  void SetVictoryAnim();

  std::vector<engine::Ref<engine::GameObject>> _players;  // counted members, in the order they crossed
  bool _isDone = false;                                   // the finish has been run
};
