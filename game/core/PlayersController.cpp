/*
 * Resolves the crowd's weak references into a new list of plain pointers.
 */
#include "game/core/PlayersController.h"

std::vector<engine::GameObject*> PlayersController::Live() const {
  std::vector<engine::GameObject*> out;
  // An upper bound, since gone members are skipped.
  out.reserve(GlobalPlayers.size());
  for (const auto& p : GlobalPlayers)
    if (engine::GameObject* go = p.Get()) out.push_back(go);
  return out;
}
