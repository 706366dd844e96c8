#pragma once
// One pool of the PoolController: the kind it serves, how many objects it makes when
// filled, the template they are made from, the object they are kept under, and the
// inactive objects now available (the last one added is handed out first).
//
// Content (an entry of "listOfPool"):
//   { "type": "Bullet", "amount": 20, "template": {"asset": "Prefabs/Bullet"},
//     "container": {"ref": "Bullets"} }
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "game/light/PoolObjectType.h"

struct PoolInfo {
  PoolInfo() = default;
  // An entry with an empty list and, as its container, a new empty scene object
  // named `containerName` in the current engine's active scene.
  PoolInfo(PoolObjectType type, int32_t amount, std::shared_ptr<engine::Template> tpl,
           const std::string& containerName);

  void Reflect(engine::FieldVisitor& v);

  PoolObjectType type = PoolObjectType::NONE;
  int32_t amount = 0;
  std::shared_ptr<engine::Template> objectTemplate;  // "template" in content
  engine::Ref<engine::GameObject> container;
  std::vector<engine::Ref<engine::GameObject>> pool;  // filled by the pool, not authored
};
