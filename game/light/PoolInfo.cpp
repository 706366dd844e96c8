/*
 * Builds a pool entry in code, or exposes its authored fields to content.
 */
#include "game/light/PoolInfo.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"

PoolInfo::PoolInfo(PoolObjectType kind, int32_t count, std::shared_ptr<engine::Template> tpl,
                   const std::string& containerName)
    : type(kind), amount(count), objectTemplate(std::move(tpl)) {
  // Created at once, so an engine must be current before this constructor runs.
  container.Reset(engine::Engine::Current().CreateGameObject(containerName));
}

void PoolInfo::Reflect(engine::FieldVisitor& v) {
  v("type", type)("amount", amount)("template", objectTemplate)("container", container);
}
