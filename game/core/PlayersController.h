#pragma once
// Holds GlobalPlayers, the live crowd members in the order they were spawned or
// joined. Only the level logic writes it; others read it through Instance().
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/core/RegisteredSingleton.h"

class PlayersController : public RegisteredSingleton<PlayersController> {
  ENGINE_COMPONENT(PlayersController)
 public:
  // Weak references: a member destroyed without a death notice reads as none and is
  // skipped by Live().
  std::vector<engine::Ref<engine::GameObject>> GlobalPlayers;

  // The members that still exist, in order.
  std::vector<engine::GameObject*> Live() const;
  // Calls fn(GameObject*) for each of them, in order, without making the list.
  template <class Fn>
  void ForEachLive(Fn&& fn) const {
    for (const auto& p : GlobalPlayers)
      if (engine::GameObject* go = p.Get()) fn(go);
  }
  int Count() const { return static_cast<int>(GlobalPlayers.size()); }
};
