/*
 * Runs one attempt at a level: Start freezes the game, builds the level and its first crowd, and
 * the gameplay start event lets time run. Spawned, bought and picked-up members join the player
 * controller's GlobalPlayers list, which the camera group, the crowd count event and the losing
 * check read. A member's PlayerDeath reports to OnPlayerDeth, and an empty list ends the attempt
 * through Lose. The bus handlers keep the level timer, the traffic light and the analytics in step
 * with these phases.
 */
#include "game/core/LevelLogic.h"

#include <algorithm>
#include <cstddef>

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "game/core/Core.h"
#include "game/core/EventManager.h"
#include "game/core/Level.h"
#include "game/core/LevelController.h"
#include "game/core/LevelTheme.h"
#include "game/core/LevelTimer.h"
#include "game/core/PlayersController.h"
#include "game/crowd/CameraController.h"
#include "game/crowd/PlayerDeath.h"
#include "game/crowd/PlayerPickUp.h"
#include "game/light/EnemyShoot.h"
#include "game/light/SniperInspect.h"
#include "game/light/TrafficLights.h"
#include "game/services/AmplitudeManager.h"

void LevelLogic::Reflect(engine::FieldVisitor& v) {
  v("_levelTimer", _levelTimer)("_levelTheme", _levelTheme)("_pointsHolder", _pointsHolder)(
      "_trafficLight", _trafficLight)("_cameraController", _cameraController)("_playerController", _playerController)(
      "_startPlayersValue", _startPlayersValue)("_maxPlayers", _maxPlayers);
}

void LevelLogic::OnEnable() {
  EventManager::AddListener(CustomEventType::Fight, this, &LevelLogic::OnFight);
  EventManager::AddListener(CustomEventType::OnAddPlayer, this, &LevelLogic::OnAddPlayer);
  EventManager::AddListener(CustomEventType::OnBuy, this, &LevelLogic::OnBuyPlayer);
  EventManager::AddListener(CustomEventType::OnGameplayStart, this, &LevelLogic::OnGameplayStart);
  EventManager::AddListener(CustomEventType::OnWin, this, &LevelLogic::OnWin);
  EventManager::AddListener(CustomEventType::OnLose, this, &LevelLogic::OnLose);
}

void LevelLogic::OnDisable() {
  EventManager::RemoveListener(CustomEventType::Fight, this, &LevelLogic::OnFight);
  EventManager::RemoveListener(CustomEventType::OnAddPlayer, this, &LevelLogic::OnAddPlayer);
  EventManager::RemoveListener(CustomEventType::OnBuy, this, &LevelLogic::OnBuyPlayer);
  EventManager::RemoveListener(CustomEventType::OnGameplayStart, this, &LevelLogic::OnGameplayStart);
  EventManager::RemoveListener(CustomEventType::OnWin, this, &LevelLogic::OnWin);
  EventManager::RemoveListener(CustomEventType::OnLose, this, &LevelLogic::OnLose);
}

// Sets the engine's time scale directly rather than through Core::SetTimeScale, so the game still
// freezes and resumes in a scene without a Core.
void LevelLogic::Freeze(bool frozen) {
  if (Core* core = Core::Instance()) core->IsGameOnPause = frozen;
  engine::Time::SetTimeScale(frozen ? 0.f : 1.f);
}

// The order matters: CreateLevel sets the level that ReserveCrowd and PlaceSpawnPoints read, and
// RegisterPlayer needs the spawn points collected and the list's room reserved.
void LevelLogic::Start() {
  if (AmplitudeManager* analytics = AmplitudeManager::Instance()) analytics->SentEventSessionFisrt();
  LevelController* levels = LevelController::Instance();
  // Asked for once and kept, because past the authored levels each call draws a random number: the
  // static data and the template must belong to the same level.
  _levelindex = levels ? levels->GetCurrentLevelIndex() : 1;
  Freeze(true);
  // Counting starts at 1 because entry 0 of _spawnPoints is the holder itself.
  _indexPlayer = 1;
  CreateLevel();
  ReserveCrowd();
  PlaceSpawnPoints();
  for (int32_t i = 0; i < _startPlayersValue; ++i) RegisterPlayer();
  RefreshCamera();
  if (Level* level = _currentLevel.Get())
    for (const auto& sniper : level->Snipers())
      if (Enemy::SniperInspect* s = sniper.Get())
        if (auto* shoot = s->gameObject().GetComponent<Enemy::EnemyShoot>()) shoot->Initialize(_trafficLight.Get());
  if (auto* light = _trafficLight.Get()) light->StopWork();
  _isEventSent = false;
}

void LevelLogic::CreateLevel() {
  std::string number = std::to_string(_levelindex);
  _levelData = engine::Resources::Load<LevelStaticData>(StaticDataLevelPath + number);
  auto levelTemplate = engine::Resources::Load<engine::Template>(LevelTemplatePath + number);
  engine::GameObject* levelObject =
      engine::Engine::Current().Instantiate(*levelTemplate, glm::vec3(0.f), glm::quat(1.f, 0.f, 0.f, 0.f));
  // A level's template is read again on its next attempt rather than kept: an evening
  // through every level would otherwise hold the parsed text of each one played.
  engine::Resources::Store().Forget<engine::Template>(LevelTemplatePath + number);
  // Checked before the timer, theme and light are set up, so a template without a Level stops
  // here.
  _currentLevel.Reset(levelObject->GetComponent<Level>());
  if (!_currentLevel)
    throw engine::ContentError("level template '" + std::string(LevelTemplatePath) + number +
                               "' has no Level component");
  if (auto* timer = _levelTimer.Get()) timer->Initialize(_levelData->timerDurationSeconds);
  if (auto* theme = _levelTheme.Get()) theme->Initialize(_levelData->fogColorGround, _levelData->fogColorCamera);
  if (auto* light = _trafficLight.Get())
    light->Initialize(_levelData->minGreenTime, _levelData->maxGreenTime, _levelData->minRedTime,
                      _levelData->maxRedTime);
}

// The largest crowd the attempt can have is every member it can buy and every waiting
// character of the level: the crowd's list and the camera's group get room for it
// now, so that a pickup in play takes nothing from the heap.
void LevelLogic::ReserveCrowd() {
  std::vector<Player::PlayerPickUp*> waiting;
  if (Level* level = _currentLevel.Get()) level->gameObject().GetComponentsInChildren(waiting, true);
  // With _maxPlayers 20 and 6 waiting characters this is 26. The max with 0 keeps a negative
  // _maxPlayers from turning into a huge unsigned size.
  const std::size_t largest = static_cast<std::size_t>(std::max(0, _maxPlayers)) + waiting.size();
  if (auto* players = _playerController.Get()) players->GlobalPlayers.reserve(largest);
  if (auto* camera = _cameraController.Get()) camera->ReserveGroup(largest);
}

namespace {
// Walks depth first, parent before children, and an inactive child takes its whole branch out. A
// holder with active A (active child A1), inactive B and active C gives holder, A, A1, C, so A1
// has index 2.
void CollectActive(engine::Transform& t, std::vector<engine::Ref<engine::Transform>>& out) {
  out.emplace_back(&t);
  for (int i = 0; i < t.ChildCount(); ++i) {
    engine::Transform* child = t.Children()[i];
    if (child->gameObject().ActiveInHierarchy()) CollectActive(*child, out);
  }
}
}  // namespace

// Moving the holder carries its child points to the level's start; with no StartPoint they stay
// where the scene has them.
void LevelLogic::PlaceSpawnPoints() {
  engine::GameObject* holder = _pointsHolder.Get();
  if (!holder) return;
  if (Level* level = _currentLevel.Get())
    if (engine::Transform* start = level->StartPoint()) holder->transform().SetPosition(start->Position());
  _spawnPoints.clear();
  CollectActive(holder->transform(), _spawnPoints);
}

// Adds the next member at its own spawn point, for Start and for purchases alike. _indexPlayer
// never goes down, so a death frees neither a point nor a place under _maxPlayers. With
// _maxPlayers 5, indexes 1 to 5 are used, which takes six entries, holder included.
void LevelLogic::RegisterPlayer() {
  if (_indexPlayer > _maxPlayers) return;
  // The size is tested first so the index is not read past the end. With four entries, indexes 1
  // to 3 spawn; 4 stops here, as does every later call, since _indexPlayer no longer advances.
  if (_indexPlayer >= static_cast<int32_t>(_spawnPoints.size()) || !_spawnPoints[_indexPlayer]) {
    // An authoring fault the content check reports; the run goes on with the crowd it has.
    if (!_reportedShortage)
      spdlog::error("level: spawn point {} does not exist; no more crowd members are spawned", _indexPlayer);
    _reportedShortage = true;
    return;
  }
  glm::vec3 position = _spawnPoints[_indexPlayer]->Position();
  // Dead members are never handed back, so spawning from the pool is a fresh copy.
  auto playerTemplate = engine::Resources::Load<engine::Template>(PlayerTemplatePath);
  engine::GameObject* player =
      engine::Engine::Current().Instantiate(*playerTemplate, position, glm::quat(1.f, 0.f, 0.f, 0.f));
  if (auto* death = player->GetComponent<Player::PlayerDeath>()) death->OnDeath.Add(this, &LevelLogic::OnPlayerDeth);
  if (auto* players = _playerController.Get()) players->GlobalPlayers.emplace_back(player);
  ++_indexPlayer;
  RaisePlayerChange();
}

void LevelLogic::RaisePlayerChange() {
  _playerChange.Raise(CustomEventType::OnPlayerChange, _playerController ? _playerController->Count() : 0);
}

void LevelLogic::RefreshCamera() {
  auto* camera = _cameraController.Get();
  auto* players = _playerController.Get();
  if (camera && players) camera->SetCameraGroups(players->GlobalPlayers);
}

// Takes in an existing character without making a copy. Neither _indexPlayer nor _maxPlayers is
// involved, so pickups can take the crowd past the purchase limit.
void LevelLogic::OnAddPlayer(const EventPayload* payload) {
  engine::GameObject* player = payload ? payload->GetGameObject("gameObject") : nullptr;
  if (!player) return;
  if (auto* death = player->GetComponent<Player::PlayerDeath>()) death->OnDeath.Add(this, &LevelLogic::OnPlayerDeth);
  if (auto* players = _playerController.Get()) players->GlobalPlayers.emplace_back(player);
  RefreshCamera();
  RaisePlayerChange();
}

// The member leaves the list before the count is raised, so the last death raises 0 and then
// loses. Without a player controller, any death loses.
void LevelLogic::OnPlayerDeth(engine::GameObject* player) {
  if (auto* players = _playerController.Get())
    std::erase_if(players->GlobalPlayers,
                  [player](const engine::Ref<engine::GameObject>& p) { return p.Get() == player; });
  RaisePlayerChange();
  if (!_playerController || _playerController->Count() <= 0) Lose();
}

// Listeners run inside TriggerEvent, so the OnLose handler has normally done this same work by the
// time it returns. The repeated lines end the attempt where there is no bus to carry the event.
void LevelLogic::Lose() {
  EventManager::TriggerEvent(CustomEventType::OnLose);
  gameState = GameState::END;
  if (auto* timer = _levelTimer.Get()) timer->StopTimer();
  if (auto* light = _trafficLight.Get()) light->StopWork();
}

void LevelLogic::OnBuyPlayer(const EventPayload*) { RegisterPlayer(); }

void LevelLogic::OnGameplayStart(const EventPayload*) {
  gameState = GameState::GAMEPLAY;
  if (auto* timer = _levelTimer.Get()) timer->StartTimer();
  Freeze(false);
  if (auto* light = _trafficLight.Get()) light->StartWork();
  // The flag lets one level start per attempt through to analytics, however often the event is
  // raised; Start clears it.
  if (!_isEventSent) {
    _isEventSent = true;
    if (AmplitudeManager* analytics = AmplitudeManager::Instance()) analytics->SentEventLevelStart();
  }
}

// Only the clock stops for a fight; the traffic light is left working until a win or a loss.
void LevelLogic::OnFight(const EventPayload*) {
  if (auto* timer = _levelTimer.Get()) timer->StopTimer();
  if (auto* camera = _cameraController.Get()) camera->SetFollowOffsetZ(-10.f);
}

void LevelLogic::OnWin(const EventPayload*) {
  if (auto* timer = _levelTimer.Get()) timer->StopTimer();
  if (auto* light = _trafficLight.Get()) light->StopWork();
  if (AmplitudeManager* analytics = AmplitudeManager::Instance()) analytics->SentEventLevelCompleted();
}

void LevelLogic::OnLose(const EventPayload*) {
  gameState = GameState::END;
  if (auto* timer = _levelTimer.Get()) timer->StopTimer();
  if (auto* light = _trafficLight.Get()) light->StopWork();
  if (AmplitudeManager* analytics = AmplitudeManager::Instance()) analytics->SentEventLevelFailled();
}

void LevelLogic::Update() {
  if (engine::Input::KeyDown(engine::Key::R)) {
    engine::SceneManagement::LoadScene(engine::SceneManagement::ActiveSceneBuildIndex());
    return;
  }
  // Refreshed on every update because OnPlayerDeth does not touch the camera; once the crowd is
  // empty, the last group is left as it was set.
  if (_cameraController && _playerController && _playerController->Count() > 0) RefreshCamera();
}
