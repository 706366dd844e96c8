/*
 * Builds the JSON template of a crowd member from a short spec. The bone table is walked twice,
 * once to nest the bones as child objects and once to list the ragdoll's references to them by
 * path, so both must use the same names and parents. The whole member is assembled as a crowd
 * member first, and an enemy is then made by taking components away.
 */
#include "tests/support/CrowdMemberTemplate.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/animation/HumanoidRig.h"

namespace testing_support {

namespace {

using engine::HumanoidRig;
using nlohmann::json;

// The rig's bones as nested child objects at their rest positions, each drawn as a box.
json Bone(int index) {
  // Nested braces follow the JSON library's rule: a list made up entirely of pairs that start with
  // a string becomes an object, other lists become arrays. The explicit array calls keep the
  // component and child lists arrays whatever they hold.
  const engine::BoneDef& def = HumanoidRig::GetBone(index);
  json bone = {
      {"name", std::string(def.name)},
      {"transform", {{"position", {def.restPosition.x, def.restPosition.y, def.restPosition.z}}}},
      {"components",
       json::array(
           {{{"type", "MeshRenderer"}, {"mesh", "box"}, {"size", {def.boxSize.x, def.boxSize.y, def.boxSize.z}}}})},
      {"children", json::array()}};
  // Finds children by scanning the whole table for bones whose parent is this one, then recurses.
  // It ends because a bone without children adds nothing; the parents must not form a loop.
  for (int child = 0; child < HumanoidRig::BoneCount; ++child)
    if (HumanoidRig::GetBone(child).parent == index) bone["children"].push_back(Bone(child));
  return bone;
}

json Color(const glm::vec4& c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

json CrowdMemberJson(const CrowdMemberSpec& spec) {
  json parts = json::array();
  for (const engine::BoneDef& def : HumanoidRig::Bones()) {
    // Paths from the root: Hips/Spine/Head and so on.
    std::string path(def.name);
    // Starts from the bone's own name and puts each ancestor in front until a negative parent
    // marks the root. For Head that gives Spine/Head, then Hips/Spine/Head.
    for (int p = def.parent; p >= 0; p = HumanoidRig::GetBone(p).parent)
      path = std::string(HumanoidRig::GetBone(p).name) + "/" + path;
    parts.push_back({{"ref", path}});
  }
  json effect = {{"type", "CharacterEffect"}};
  // An unset colour leaves its key out altogether, so the component's own default stands.
  if (spec.color) effect["_color"] = Color(*spec.color);
  if (spec.colorParticle) effect["_colorParticle"] = Color(*spec.colorParticle);
  effect["_splash"] = {{"ref", "Splash:Splash"}};
  json member = {
      {"name", "Member"},
      {"layer", "Player"},
      {"tag", "Player"},
      {"components",
       {{{"type", "CapsuleCollider"}, {"radius", 0.35}, {"height", 1.8}, {"center", {0, 0.9, 0}}},
        {{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}, {"mass", 70}},
        {{"type", "PlayerMovement"}, {"_playerAnimator", {{"ref", ".:PlayerAnimator"}}}},
        {{"type", "Animator"}, {"controller", {{"asset", "Animators/Player"}}}},
        {{"type", "PlayerAnimator"}},
        {{"type", "PlayerHealth"}, {"_maxHp", spec.maxHp}},
        {{"type", spec.enemy ? "EnemyRagdoll" : "PlayerRagdoll"},
         {"_capsuleCollider", {{"ref", ".:CapsuleCollider"}}},
         {"_rigidbodyMain", {{"ref", ".:Rigidbody"}}},
         {"ragdollParts", parts}},
        effect,
        {{"type", "PlayerDeath"},
         {"_playerMove", {{"ref", ".:PlayerMovement"}}},
         {"_playerAnimator", {{"ref", ".:PlayerAnimator"}}},
         {"_playerHealt", {{"ref", ".:PlayerHealth"}}},
         {"_playerRagdoll", {{"ref", ".:PlayerRagdoll"}}},
         {"_characterEffect", {{"ref", ".:CharacterEffect"}}}}}},
      {"children",
       {Bone(HumanoidRig::Hips),
        {{"name", "Splash"},
         {"transform", {{"position", {0, 0.02, 0}}, {"scale", {0, 0, 0}}}},
         {"components",
          {{{"type", "Splash"},
            {"_splash", {{"ref", ".:SpriteRenderer"}}},
            {"_splashParticles", {{{"ref", "Burst:ParticleSystem"}}}}},
           {{"type", "SpriteRenderer"}, {"sprite", "splash"}}}},
         {"children", {{{"name", "Burst"}, {"components", {{{"type", "ParticleSystem"}, {"count", 12}}}}}}}}}}};
  if (spec.enemy) {
    // Must be a reference, since a copy would leave the member unchanged. PlayerDeath has to go
    // along with the movement and hit points it refers to, and it also names PlayerRagdoll, which
    // an enemy lacks. Six of the nine components remain, in their order, and `maxHp` has no
    // effect.
    auto& components = member["components"];
    components.erase(std::remove_if(components.begin(), components.end(),
                                    [](const json& c) {
                                      const std::string type = c["type"];
                                      return type == "PlayerMovement" || type == "PlayerDeath" ||
                                             type == "PlayerHealth";
                                    }),
                     components.end());
  }
  return member;
}

}  // namespace testing_support
