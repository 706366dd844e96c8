/*
 * Keeps switched-off copies of templates in one list per kind and lends them from the back.
 * Filling and lending share one builder, so a list that runs out is met with a fresh copy. A lent
 * object is tracked nowhere until its borrower returns it under the same kind. Lookups stop at the
 * first entry of a kind, so GetPoolObject does not draw on a second one.
 */
#include "game/light/PoolController.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"

void PoolController::Reflect(engine::FieldVisitor& v) { v("listOfPool", listOfPool); }

void PoolController::Start() {
  for (PoolInfo& info : listOfPool) Fill(info);
}

// The entry is matched by address, not by kind: a copy of a listed entry is added as a new one.
PoolInfo& PoolController::FillPool(const PoolInfo& info) {
  auto listed = std::find_if(listOfPool.begin(), listOfPool.end(), [&](const PoolInfo& p) { return &p == &info; });
  PoolInfo& entry = listed != listOfPool.end() ? *listed : listOfPool.emplace_back(info);
  Fill(entry);
  return entry;
}

void PoolController::Fill(PoolInfo& info) {
  if (!info.container) {
    // An entry authored without a container still needs somewhere to keep its objects.
    info.container.Reset(gameObject().GetEngine().CreateGameObject("Pool"));
  }
  info.container->transform().SetParent(&transform(), true);
  // Adds to what the list already holds: filling an entry of amount 20 twice makes 40 objects.
  for (int32_t i = 0; i < info.amount; ++i)
    if (engine::GameObject* object = MakeInactive(info)) info.pool.emplace_back(object);
}

engine::GameObject* PoolController::MakeInactive(PoolInfo& info) {
  if (!info.objectTemplate) {
    spdlog::error("PoolController on '{}': the pool of kind {} has no template", gameObject().Name(),
                  static_cast<int>(info.type));
    return nullptr;
  }
  engine::Transform* parent = info.container ? &info.container->transform() : &transform();
  engine::GameObject* object = gameObject().GetEngine().Instantiate(*info.objectTemplate, parent);
  object->SetActive(false);
  return object;
}

PoolInfo* PoolController::GetByType(PoolObjectType type) {
  for (PoolInfo& info : listOfPool)
    if (info.type == type) return &info;
  return nullptr;
}

engine::GameObject* PoolController::GetPoolObject(PoolObjectType type) {
  PoolInfo* info = GetByType(type);
  if (!info) {
    spdlog::error("PoolController on '{}': no pool of kind {}", gameObject().Name(), static_cast<int>(type));
    return nullptr;
  }
  // Objects destroyed while pooled (by their scene's end, say) are passed over.
  while (!info->pool.empty()) {
    // Copied before the pop, which destroys the list's own element.
    engine::Ref<engine::GameObject> last = info->pool.back();
    info->pool.pop_back();
    if (last) return last.Get();
  }
  return MakeInactive(*info);
}

void PoolController::ReturnToPool(engine::GameObject* object, PoolObjectType type) {
  if (!object) return;
  // Comes before the lookup, so an object of an unknown kind is still switched off.
  object->SetActive(false);
  PoolInfo* info = GetByType(type);
  if (!info) {
    spdlog::error("PoolController on '{}': no pool of kind {} to return '{}' to", gameObject().Name(),
                  static_cast<int>(type), object->Name());
    return;
  }
  // Listed twice, one object could be lent to two borrowers at once.
  const bool listed = std::any_of(info->pool.begin(), info->pool.end(),
                                  [&](const engine::Ref<engine::GameObject>& p) { return p.Get() == object; });
  if (!listed) info->pool.emplace_back(object);
}
