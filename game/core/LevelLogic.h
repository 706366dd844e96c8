#pragma once
// Runs one attempt at a level in the game scene. On its first frame it builds the
// level (number, data, template, spawn points, starting crowd, snipers, timer, light)
// with game time frozen; then it answers the game events, keeps GlobalPlayers to the
// live crowd and ends the level when the last member dies. Every attempt is a fresh
// scene load: a win, a loss and the restart key all reload the game scene.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/core/EventPayload.h"
#include "game/core/GameState.h"
#include "game/core/LevelStaticData.h"

#include "game/core/Level.h"
#include "game/core/LevelTheme.h"
#include "game/core/LevelTimer.h"
#include "game/core/PlayersController.h"
#include "game/crowd/CameraController.h"
#include "game/light/TrafficLights.h"

class LevelLogic : public engine::Component {
  ENGINE_COMPONENT(LevelLogic)
 public:
  static constexpr const char* PlayerTemplatePath = "Prefabs/Players/Player";
  static constexpr const char* LevelTemplatePath = "Prefabs/Levels/Level_";
  static constexpr const char* StaticDataLevelPath = "StaticData/Level_";

  void Reflect(engine::FieldVisitor& v) override;

  GameState State() const { return gameState; }
  int32_t LevelIndex() const { return _levelindex; }
  int32_t MaxPlayers() const { return _maxPlayers; }
  engine::GameObject* PointsHolder() const { return _pointsHolder.Get(); }
  // The level's data asset, once the level is built (null before its first frame).
  const LevelStaticData* LevelData() const { return _levelData.get(); }
  // Spawns one crowd member at the next spawn point, unless _maxPlayers are spawned.
  void RegisterPlayer();

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  void CreateLevel();
  void ReserveCrowd();
  void PlaceSpawnPoints();
  void Lose();
  void Freeze(bool frozen);
  void RaisePlayerChange();
  void RefreshCamera();

  void OnFight(const EventPayload* payload);
  void OnAddPlayer(const EventPayload* payload);
  void OnBuyPlayer(const EventPayload* payload);
  void OnGameplayStart(const EventPayload* payload);
  void OnWin(const EventPayload* payload);
  void OnLose(const EventPayload* payload);
  void OnPlayerDeth(engine::GameObject* player);

  engine::Ref<LevelTimer> _levelTimer;
  engine::Ref<LevelTheme> _levelTheme;
  engine::Ref<engine::GameObject> _pointsHolder;
  engine::Ref<UI::Traffic::TrafficLights> _trafficLight;
  engine::Ref<Controllers::CameraController> _cameraController;
  engine::Ref<PlayersController> _playerController;
  int32_t _startPlayersValue = 0;
  int32_t _maxPlayers = 30;
  std::vector<engine::Ref<engine::Transform>> _spawnPoints;
  std::shared_ptr<LevelStaticData> _levelData;
  engine::Ref<Level> _currentLevel;
  int32_t _indexPlayer = 1;
  int32_t _levelindex = 0;
  bool _isEventSent = false;
  GameState gameState = GameState::START;
  bool _reportedShortage = false;         // the spawn points ran out; said once per run
  KeptPayload _playerChange{"quantyti"};  // what OnPlayerChange carries
};
