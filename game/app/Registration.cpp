#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "game/app/Program.h"
#include "game/core/EventManager.h"

void RegisterGameComponents(engine::Engine& engine) {
  auto& r = engine.Registry();
  r.Register<EventManager>();
}
