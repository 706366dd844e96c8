#include "game/fight/CrowdController.h"

#include <algorithm>
#include <string>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "game/core/EventManager.h"
#include "game/core/PlayersController.h"
#include "game/crowd/PlayerMovement.h"
#include "game/fight/EnemyCrowd.h"
#include "game/fight/PlayerFight.h"

void CrowdController::Reflect(engine::FieldVisitor& v) {
  v("_canvas", _canvas)("_spawnPos", _spawnPos)("_enemyTemplate", _enemyTemplate)(
      "_enemySpawnAmount", _enemySpawnAmount)("_boxCollider", _boxCollider)("_amountText", _amountText)(
      "_playerMoveDuration", _playerMoveDuration);
}

void CrowdController::OnEnable() {
  EventManager::AddListener(CustomEventType::CrowdCount, this, &CrowdController::DecrisCounter);
}

void CrowdController::OnDisable() {
  EventManager::RemoveListener(CustomEventType::CrowdCount, this, &CrowdController::DecrisCounter);
}

void CrowdController::Start() { SpawnCrowd(); }

namespace {
// The rotation authored on a template's root, which spawned copies keep in the world.
glm::quat TemplateRotation(const engine::Template& tpl) {
  const auto& json = tpl.Json();
  auto t = json.find("transform");
  if (t == json.end() || !t->is_object()) return glm::quat(1, 0, 0, 0);
  auto r = t->find("rotation");
  if (r == t->end() || !r->is_array() || r->size() != 3) return glm::quat(1, 0, 0, 0);
  glm::vec3 degrees(0.f);
  for (int i = 0; i < 3; ++i)
    if ((*r)[i].is_number()) degrees[i] = (*r)[i].get<float>();
  return engine::EulerToQuat(degrees);
}
}  // namespace

void CrowdController::SpawnCrowd() {
  if (!_enemyTemplate) {
    spdlog::error("CrowdController '{}': no enemy template, the crowd stands empty", gameObject().Name());
    _enemySpawnAmount = 0;
  } else {
    if (_enemySpawnAmount > static_cast<int32_t>(_spawnPos.size()))
      spdlog::warn("CrowdController '{}': {} enemies asked for but {} spawn positions; one enemy per position",
                   gameObject().Name(), _enemySpawnAmount, _spawnPos.size());
    const glm::quat rotation = TemplateRotation(*_enemyTemplate);
    const int32_t count = std::min<int32_t>(_enemySpawnAmount, static_cast<int32_t>(_spawnPos.size()));
    engine::Engine& engine = gameObject().GetEngine();
    for (int32_t i = 0; i < count; ++i) {
      engine::Transform* place = _spawnPos[i].Get();
      if (!place) continue;
      engine::GameObject* enemy = engine.Instantiate(*_enemyTemplate, place->Position(), rotation, place);
      if (EnemyCrowd* crowd = enemy->GetComponent<EnemyCrowd>()) {
        crowd->SetCrowd(&gameObject());
        _enemys.emplace_back(crowd);
      } else
        spdlog::error("CrowdController '{}': enemy template '{}' has no EnemyCrowd", gameObject().Name(),
                      _enemyTemplate->Path());
    }
    // The counter shows the enemies that are really there.
    _enemySpawnAmount = static_cast<int32_t>(_enemys.size());
  }
  if (engine::ui::Text* text = _amountText.Get()) text->SetText(std::to_string(_enemySpawnAmount));
}

void CrowdController::OnTriggerEnter(engine::Collider&) {
  // The box is switched off when the fight starts; contacts reported in the same
  // physics step after the first one find it off.
  engine::BoxCollider* box = _boxCollider.Get();
  if (!box || !box->Enabled()) return;
  EventManager::TriggerEvent(CustomEventType::Fight);
  box->SetEnabled(false);
  PlayerListCreator();
  PlayerListSort();
  PlayerProvoked();
  StartSequence(FinishEvent());
}

void CrowdController::PlayerListCreator() {
  PlayersController* controller = PlayersController::Instance();
  if (!controller) return;
  // A member that died before it joined the crowd can neither fight nor run on: in
  // the fight it would stand forever and the level could never end. It is let go
  // instead, and the enemies go to the members alive.
  std::vector<engine::Ref<PlayerFight>> dead;
  _players.reserve(_players.size() + static_cast<std::size_t>(controller->Count()));
  controller->ForEachLive([&](engine::GameObject* member) {
    if (auto* movement = member->GetComponent<Player::PlayerMovement>()) movement->Stop();
    auto* fight = member->GetComponent<PlayerFight>();
    if (!fight) {
      spdlog::error("CrowdController '{}': crowd member '{}' has no PlayerFight and stays out of the fight",
                    gameObject().Name(), member->Name());
    } else if (!fight->IsCanFight()) {
      dead.emplace_back(fight);
    } else {
      _players.emplace_back(fight);
    }
  });
  for (const engine::Ref<PlayerFight>& p : dead)
    if (PlayerFight* fight = p.Get()) fight->LeaveCrowd();
}

void CrowdController::PlayerListSort() {
  const glm::vec3 centre = transform().Position();
  auto distance = [&centre](const engine::Ref<PlayerFight>& p) {
    PlayerFight* fight = p.Get();
    return fight ? glm::distance(centre, fight->transform().Position()) : 0.f;
  };
  // A stable insertion sort: equals keep the crowd's order, as std::stable_sort keeps
  // it, without the buffer that takes from the heap; the crowd is a few dozen.
  const auto nearer = [&](const auto& a, const auto& b) { return distance(a) < distance(b); };
  for (auto next = _players.begin(); next != _players.end(); ++next)
    std::rotate(std::upper_bound(_players.begin(), next, *next, nearer), next, next + 1);
}

void CrowdController::PlayerProvoked() {
  size_t k = 0;
  for (const engine::Ref<PlayerFight>& p : _players) {
    PlayerFight* fight = p.Get();
    if (!fight) continue;
    if (_enemyIndex < _enemySpawnAmount && _enemyIndex < static_cast<int32_t>(_enemys.size())) {
      EnemyCrowd* enemy = _enemys[_enemyIndex].Get();
      fight->Init(enemy ? &enemy->transform() : nullptr, _playerMoveDuration, true);
      _enemyIndex += 1;
      _playerMoveDuration += MoveDurationStep;
      continue;
    }
    // Left over: wait at a spawn position, or, with none, run on to the finish now.
    engine::Transform* place = nullptr;
    for (size_t tries = 0; tries < _spawnPos.size() && !place; ++tries) {
      place = _spawnPos[k].Get();
      k = (k + 1 == _spawnPos.size()) ? 0 : k + 1;
    }
    if (!place) {
      fight->RunToFinish();
      continue;
    }
    fight->Init(place, _playerMoveDuration, false);
    _lastPlayers.push_back(p);
  }
}

engine::Sequence CrowdController::FinishEvent() {
  co_await engine::WaitForSeconds(_playerMoveDuration);
  if (_players.size() <= _enemys.size()) co_return;
  if (engine::GameObject* canvas = _canvas.Get()) canvas->SetActive(false);
  for (const auto& p : _lastPlayers)
    if (PlayerFight* fight = p.Get()) fight->Move();
}

void CrowdController::DecrisCounter(const EventPayload* payload) {
  // A count names the crowd whose enemy died; on a level with several enemy crowds
  // each answers only its own. A count that names none is everybody's.
  if (payload && payload->Has(CountedCrowdKey) && payload->GetGameObject(CountedCrowdKey) != &gameObject()) return;
  const int32_t before = _enemySpawnAmount;
  _enemySpawnAmount -= 1;
  engine::ui::Text* text = _amountText.Get();
  if (!text) return;
  if (before == 1)
    text->SetEnabled(false);
  else
    text->SetText(std::to_string(_enemySpawnAmount));
}

CrowdController::GizmoBox CrowdController::Gizmo() const {
  GizmoBox box;
  box.center = transform().Position();
  if (const engine::BoxCollider* collider = _boxCollider.Get()) {
    box.center += collider->Center();
    box.size = collider->Size();
  }
  return box;
}
