/*
 * Adds the interface component types to the caller's registry, one Register call per type; a new
 * interface component needs its own line here.
 */
#include "engine/ui/UiComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

void RegisterUiComponents(ComponentRegistry& registry) {
  registry.Register<ui::Canvas>();
  registry.Register<ui::RectTransform>();
  registry.Register<ui::Image>();
  registry.Register<ui::Text>();
  registry.Register<ui::Button>();
}

}  // namespace engine
