#pragma once
// An object template: a stored hierarchy of scene objects in JSON, instantiated by
// resource path. The same format serves scenes. An object is
//   {"name", "active", "layer", "tag", "transform": {"position", "rotation", "scale"},
//    "components": [{"type": "Name", ...fields}], "children": [...]}
// or a nested template: {"prefab": "Prefabs/X", "name", "transform", "active",
//    "overrides": {"Child/Path:Type": {...fields}}, "children": [...]}.
#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/FieldVisitor.h"

namespace engine {

class Engine;
class GameObject;
class Transform;

class Template {
 public:
  Template(nlohmann::json root, std::string path);
  ~Template();

  const std::string& Path() const { return _path; }
  const nlohmann::json& Json() const { return *_json; }

  // Builds a copy; position and rotation (world) when given. Awake and OnEnable
  // run before this returns, once every reference inside the copy is wired.
  GameObject* Instantiate(Engine& engine, Transform* parent, const glm::vec3* position,
                          const glm::quat* rotation) const;

  // Builds one object definition (and its children) without waking it; references
  // are queued on `ctx`. Used for templates and scenes alike.
  static GameObject* Build(Engine& engine, const nlohmann::json& def, Transform* parent, LoadContext& ctx,
                           const std::string& where);

 private:
  std::unique_ptr<const nlohmann::json> _json;  // never null
  std::string _path;
};

}  // namespace engine

namespace engine {
// Registers the loaders the core owns (templates).
void RegisterCoreLoaders(ResourceStore& store);
}  // namespace engine
