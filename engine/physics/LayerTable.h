#pragma once
// Which of the 32 layers interact. Interacting pairs collide when both colliders are
// solid and report trigger contacts when either is a trigger; every pair interacts
// until content says otherwise. The layers' names are the engine's (engine/core/
// Layers.h), the same ones templates and scenes use.
//
// Content form (LoadJson), every key optional:
//   { "ignore": [ ["Player", "Player"], [8, 11] ] }   pairs that do not interact
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Layers.h"

namespace engine {

// The layers physics code names directly.
namespace PhysicsLayer {
constexpr int Default = Layers::Default;
constexpr int IgnoreRaycast = Layers::IgnoreRaycast;  // left out of ray casts unless a mask asks for it
constexpr int Player = Layers::Player;
constexpr int Enemy = Layers::Enemy;
constexpr int Trigger = Layers::Trigger;
constexpr uint32_t AllLayers = 0xFFFFFFFFu;
constexpr uint32_t DefaultRaycastMask = AllLayers & ~(1u << IgnoreRaycast);
}  // namespace PhysicsLayer

class LayerTable {
 public:
  static constexpr int kCount = 32;

  LayerTable();  // every pair interacting

  static bool IsValid(int layer) { return layer >= 0 && layer < kCount; }
  static int IndexOf(std::string_view name);    // -1 when no layer has that name
  static const std::string& NameOf(int layer);  // "" for an unnamed or invalid layer

  bool Interact(int a, int b) const;
  void SetInteract(int a, int b, bool interact);  // symmetric
  uint32_t Mask(int layer) const;                 // bit i set when `layer` interacts with layer i

  // Reads the content form above onto a table where every pair interacts (a later
  // load does not keep an earlier one's ignores). On a malformed document nothing
  // changes, the error names the field, and false is returned.
  bool LoadJson(const nlohmann::json& data, std::string* error = nullptr);

 private:
  std::array<uint32_t, kCount> _masks;  // all bits set: everything interacts
};

}  // namespace engine
