#pragma once
// A general pool of inactive scene objects, by kind: filled once on its first frame,
// it hands out its most recently added object first and makes a fresh one when a
// pool has run dry. The first controller to wake registers itself as Instance.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/core/RegisteredSingleton.h"
#include "game/light/PoolInfo.h"
#include "game/light/PoolObjectType.h"

class PoolController : public RegisteredSingleton<PoolController> {
  ENGINE_COMPONENT(PoolController)
 public:
  void Reflect(engine::FieldVisitor& v) override;

  // Puts the container under this controller's object, makes `amount` inactive copies
  // of the template under it, and lists the pool unless it already is. Returns the
  // listed entry (adding one may move the others in memory).
  PoolInfo& FillPool(const PoolInfo& info);
  // The last object of the kind's pool, taken off the list; from an empty pool, a new
  // inactive copy that is not listed. Either way the caller activates and places it.
  // None (with an error in the log) for a kind that has no pool.
  engine::GameObject* GetPoolObject(PoolObjectType type);
  // Deactivates the object and lists it again unless it is already listed; it stays
  // where it is in the hierarchy.
  void ReturnToPool(engine::GameObject* object, PoolObjectType type);
  // The first pool of the kind, or none.
  PoolInfo* GetByType(PoolObjectType type);

 protected:
  void Start() override;

 private:
  void Fill(PoolInfo& info);
  engine::GameObject* MakeInactive(PoolInfo& info);

 public:
  std::vector<PoolInfo> listOfPool;  // authored pools
};
