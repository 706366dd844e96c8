/*
 * Translates between layer names and numbers through one fixed table of 32 slots, and builds bit
 * masks from names. Slots without a name stay empty.
 */
#include "engine/core/Layers.h"

namespace engine::Layers {

namespace {
const std::array<std::string, 32>& Names() {
  static const std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n{};
    n[Default] = "Default";
    n[1] = "TransparentFX";
    n[IgnoreRaycast] = "Ignore Raycast";
    n[4] = "Water";
    n[UI] = "UI";
    n[Player] = "Player";
    n[Enemy] = "Enemy";
    n[Trigger] = "Trigger";
    n[Ground] = "Ground";
    return n;
  }();
  return names;
}
}  // namespace

int NameToLayer(const std::string& name) {
  const auto& n = Names();
  // Empty slots are skipped, so an empty name gives -1.
  for (int i = 0; i < 32; ++i)
    if (!n[i].empty() && n[i] == name) return i;
  return -1;
}

const std::string& LayerToName(int layer) {
  static const std::string empty;
  return (layer >= 0 && layer < 32) ? Names()[layer] : empty;
}

uint32_t Mask(std::initializer_list<const char*> names) {
  uint32_t m = 0;
  for (const char* name : names) {
    int l = NameToLayer(name);
    // Unknown names add no bit; {"Default", "Player"} gives 1 | 256 = 257.
    if (l >= 0) m |= 1u << l;
  }
  return m;
}

}  // namespace engine::Layers
