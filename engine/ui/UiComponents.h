#pragma once
// Registers the interface components content may name: Canvas, RectTransform,
// Image, Text, Button.
namespace engine {

class ComponentRegistry;
void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace engine
