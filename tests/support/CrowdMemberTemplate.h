#pragma once
// A crowd member's template text as the game authors one, built in code: the blocky
// rig's bones as nested child objects (each drawn as a box), a capsule on a kinematic
// root, movement, animator, hit points, ragdoll, splash with its burst, and death.
// Callers add what their tests need on top (a fight move, say) before loading it.
#include <optional>

#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>

namespace testing_support {

struct CrowdMemberSpec {
  float maxHp = 100.f;  // PlayerHealth's hit points
  // An enemy: EnemyRagdoll in place of PlayerRagdoll, and no movement, hit points or
  // death of a crowd member's.
  bool enemy = false;
  std::optional<glm::vec4> color;          // CharacterEffect's; its own default when unset
  std::optional<glm::vec4> colorParticle;  // the same for its particles
};

nlohmann::json CrowdMemberJson(const CrowdMemberSpec& spec = {});

}  // namespace testing_support
