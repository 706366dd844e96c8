/*
 * Adds each service component to the caller's registry; a new one needs its own line here to be
 * known.
 */
#include "game/services/ServicesRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "game/services/AmplitudeManager.h"
#include "game/services/AudioManager.h"
#include "game/services/VibrationManager.h"

void RegisterServicesComponents(engine::ComponentRegistry& registry) {
  registry.Register<AudioManager>();
  registry.Register<VibrationManager>();
  registry.Register<AmplitudeManager>();
}
