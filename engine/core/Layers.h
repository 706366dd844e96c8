#pragma once
// Named layers (0..31) shared by content, physics and cameras.
#include <array>
#include <cstdint>
#include <string>

namespace engine {

namespace Layers {
constexpr int Default = 0;
constexpr int IgnoreRaycast = 2;
constexpr int UI = 5;
constexpr int Player = 8;
constexpr int Enemy = 9;
constexpr int Trigger = 10;
constexpr int Ground = 11;

// -1 if the name is unknown.
int NameToLayer(const std::string& name);
const std::string& LayerToName(int layer);
// A mask with every named layer in `names` set.
uint32_t Mask(std::initializer_list<const char*> names);
constexpr uint32_t AllButIgnoreRaycast = ~(1u << IgnoreRaycast);
}  // namespace Layers

}  // namespace engine
