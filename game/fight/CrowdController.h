#pragma once
// One enemy crowd standing across the course. It spawns its enemies on its spawn
// positions and shows how many are left above them. The first contact with its
// trigger box starts the fight, once: the whole crowd stops, the members nearest to
// the enemy crowd are paired one for one with the enemies in spawn order, each
// walking a little longer than the one before, and the members left over walk to the
// spawn positions and go on to the finish when the fight is over. A member that
// died before it joined the crowd is let go when the fight starts.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Text.h"
#include "game/core/EventPayload.h"

class EnemyCrowd;
class PlayerFight;

class CrowdController : public engine::Component {
  ENGINE_COMPONENT(CrowdController)
 public:
  // Each paired member walks this much longer than the one before it (seconds).
  static constexpr float MoveDurationStep = 0.2f;
  // The payload key of CrowdCount that names the enemy crowd the count belongs to.
  static constexpr const char* CountedCrowdKey = "crowd";

  void Reflect(engine::FieldVisitor& v) override;

  // The first collider to enter the trigger box starts the fight.
  void OnTriggerEnter(engine::Collider& other) override;

  // The enemies left by the counter's reckoning (it also limits the pairing).
  int32_t EnemySpawnAmount() const { return _enemySpawnAmount; }
  const std::vector<engine::Ref<EnemyCrowd>>& Enemys() const { return _enemys; }
  const std::vector<engine::Ref<PlayerFight>>& Players() const { return _players; }
  const std::vector<engine::Ref<PlayerFight>>& LastPlayers() const { return _lastPlayers; }
  float PlayerMoveDuration() const { return _playerMoveDuration; }

  // What a level editor draws for the trigger box: a solid red cube, world space.
  struct GizmoBox {
    glm::vec3 center{0.f};
    glm::vec3 size{0.f};
    glm::vec4 color{1.f, 0.f, 0.f, 1.f};
  };
  GizmoBox Gizmo() const;

 protected:
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

 private:
  void SpawnCrowd();
  void PlayerListCreator();
  void PlayerListSort();
  void PlayerProvoked();
  engine::Sequence FinishEvent();
  void DecrisCounter(const EventPayload* payload);

  engine::Ref<engine::GameObject> _canvas;                // world-space canvas of the counter; authored
  std::vector<engine::Ref<engine::Transform>> _spawnPos;  // enemy places, then the left-overs' destinations; authored
  std::shared_ptr<engine::Template> _enemyTemplate;       // the enemy to spawn; authored
  int32_t _enemySpawnAmount = 10;                         // enemies spawned, afterwards the counter shown
  engine::Ref<engine::BoxCollider> _boxCollider;          // the trigger that starts the fight; authored
  engine::Ref<engine::ui::Text> _amountText;              // shows the counter; authored
  std::vector<engine::Ref<EnemyCrowd>> _enemys;           // spawned enemies in spawn order (the dead stay)
  std::vector<engine::Ref<PlayerFight>> _players;         // members in the fight, nearest first
  std::vector<engine::Ref<PlayerFight>> _lastPlayers;     // members left without an enemy
  int32_t _enemyIndex = 0;                                // next enemy to pair
  float _playerMoveDuration = 0.2f;                       // seconds of the next member's walk
};
