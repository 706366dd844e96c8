/*
 * Turns JSON object definitions into game objects in three stages: Build creates the tree unwoken
 * and queues its references, ResolveRefs wires them, and the root is woken last. Instantiate runs
 * all three for one template, while a scene load calls Build for each root and does the rest
 * itself. A nested template is built by the same recursion but with its own LoadContext, and the
 * thread's gBuilding stack tracks which templates are open. Bad content throws ContentError with
 * the file and the object's path.
 */
#include "engine/core/Template.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Resources.h"

namespace engine {

namespace {

[[noreturn]] void Fail(const LoadContext& ctx, const std::string& where, const std::string& msg) {
  throw ContentError(ctx.file + ": " + where + ": " + msg);
}

// The templates being built, outermost first: a template that includes itself, directly
// or through others, would otherwise recurse until the stack runs out.
constexpr size_t MaxPrefabNesting = 32;
thread_local std::vector<std::string> gBuilding;

// Pops on an exception too; a path left behind by a failed build would make the next build of that
// template look like it includes itself. A copy would pop twice, so copying is deleted.
struct BuildingGuard {
  explicit BuildingGuard(const std::string& path) { gBuilding.push_back(path); }
  ~BuildingGuard() { gBuilding.pop_back(); }
  BuildingGuard(const BuildingGuard&) = delete;
  BuildingGuard& operator=(const BuildingGuard&) = delete;
};

// With A and B open and A asked for again, this gives "A -> B -> A".
std::string Chain(const std::string& last) {
  std::string chain;
  for (const std::string& p : gBuilding) chain += p + " -> ";
  return chain + last;
}

glm::vec3 ReadVec3(const LoadContext& ctx, const std::string& where, const nlohmann::json& j, const char* key,
                   glm::vec3 fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() || !(*it)[2].is_number())
    Fail(ctx, where, std::string("transform '") + key + "': expected a list of 3 numbers");
  return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

void ApplyObjectFields(GameObject& go, const nlohmann::json& def, const LoadContext& ctx, const std::string& where) {
  if (auto it = def.find("active"); it != def.end()) {
    if (!it->is_boolean()) Fail(ctx, where, "'active': expected true or false");
    go._activeSelfForLoader(it->get<bool>());
  }
  if (auto it = def.find("layer"); it != def.end()) {
    // A value that is neither a text nor a whole number, such as 3.5 or null, leaves -1 here and
    // fails the range check.
    int layer = -1;
    if (it->is_string())
      layer = Layers::NameToLayer(it->get<std::string>());
    else if (it->is_number_integer())
      layer = it->get<int>();
    if (layer < 0 || layer > 31) Fail(ctx, where, "'layer': unknown layer " + it->dump());
    go.SetLayer(layer);
  }
  if (auto it = def.find("tag"); it != def.end()) {
    if (!it->is_string()) Fail(ctx, where, "'tag': expected a text");
    go.SetTag(it->get<std::string>());
  }
  if (auto it = def.find("transform"); it != def.end()) {
    if (!it->is_object()) Fail(ctx, where, "'transform': expected an object");
    Transform& t = go.transform();
    // The fallback is the current value, so a nested template keeps its own position and scale
    // where the outer definition gives none.
    t.SetLocalPosition(ReadVec3(ctx, where, *it, "position", t.LocalPosition()));
    // Set only when given: the zero fallback would wipe the rotation a nested template brought
    // along.
    if (it->contains("rotation")) t.SetLocalEulerAngles(ReadVec3(ctx, where, *it, "rotation", {0, 0, 0}));
    t.SetLocalScale(ReadVec3(ctx, where, *it, "scale", t.LocalScale()));
    for (auto k = it->begin(); k != it->end(); ++k)
      if (k.key() != "position" && k.key() != "rotation" && k.key() != "scale")
        Fail(ctx, where, "'transform': unknown field '" + k.key() + "'");
  }
}

void AddComponents(Engine& engine, GameObject& go, const nlohmann::json& list, LoadContext& ctx,
                   const std::string& where) {
  if (!list.is_array()) Fail(ctx, where, "'components': expected a list");
  for (const auto& cdef : list) {
    if (!cdef.is_object() || !cdef.contains("type") || !cdef["type"].is_string())
      Fail(ctx, where, "a component needs a \"type\"");
    std::string type = cdef["type"].get<std::string>();
    auto component = engine.Registry().Create(type);
    if (!component) Fail(ctx, where, "unknown component type '" + type + "'");
    Component* c = go.AttachSilently(std::move(component));
    FieldVisitor v(cdef, ctx, &go, "object '" + where + "' component " + type);
    c->Reflect(v);
    // Has to follow Reflect, in which the component goes through the fields it knows.
    v.CheckUnknown();
  }
}

}  // namespace

// Makes the object either from a nested template or from scratch, then adds the children listed in
// this definition. The caller must still set the roots on ctx, resolve its references and wake the
// object. Places in messages grow with the recursion: child Turret under Tank reports as
// Tank/Turret.
GameObject* Template::Build(Engine& engine, const nlohmann::json& def, Transform* parent, LoadContext& ctx,
                            const std::string& parentWhere) {
  if (!def.is_object()) Fail(ctx, parentWhere, "an object definition must be a JSON object");
  static const std::set<std::string> kKeys = {"name",       "active",   "layer",  "tag",      "transform",
                                              "components", "children", "prefab", "overrides"};
  for (auto it = def.begin(); it != def.end(); ++it)
    if (!kKeys.count(it.key())) Fail(ctx, parentWhere, "unknown object field '" + it.key() + "'");

  GameObject* go = nullptr;
  if (auto it = def.find("name"); it != def.end() && !it->is_string())
    Fail(ctx, parentWhere, "'name': expected a text");
  std::string name = def.value("name", std::string());
  std::string where;
  if (auto it = def.find("prefab"); it != def.end()) {
    if (!it->is_string()) Fail(ctx, parentWhere, "'prefab': expected a resource path");
    const std::string prefabPath = it->get<std::string>();
    const std::string at = parentWhere + (name.empty() ? "" : "/" + name);
    if (std::find(gBuilding.begin(), gBuilding.end(), prefabPath) != gBuilding.end())
      Fail(ctx, at, "prefab '" + prefabPath + "' includes itself (" + Chain(prefabPath) + ")");
    // Instantiate puts its own template on the stack, so that one may hold 31 further levels; a
    // scene puts nothing there and may hold 32.
    if (gBuilding.size() >= MaxPrefabNesting)
      Fail(ctx, at, "prefabs nested deeper than " + std::to_string(MaxPrefabNesting) + " (" + Chain(prefabPath) + ")");
    std::shared_ptr<Template> nested;
    try {
      nested = ctx.resources.Load<Template>(prefabPath);
    } catch (const ContentError& e) {
      // Thrown again with the outer file and place in front, so the message shows who asked for
      // the prefab as well as what was wrong with it.
      Fail(ctx, at, e.what());
    }
    // Ends with this branch, so the children added below, which belong to the outer definition,
    // may use the same prefab again.
    BuildingGuard building(nested->Path());
    // The nested template wires its own references against its own root.
    LoadContext inner(ctx.resources, nested->Path());
    go = Build(engine, nested->Json(), parent, inner, "");
    inner.roots = {go};
    inner.ResolveRefs();
    // Renamed after the nested references are wired, so they were resolved under the names the
    // template itself gives.
    if (!name.empty()) go->SetName(name);
    where = parentWhere.empty() ? go->Name() : parentWhere + "/" + go->Name();
    // Applied on top of what the template set, so the outer definition wins for the fields it
    // gives.
    ApplyObjectFields(*go, def, ctx, where);
    if (auto ov = def.find("overrides"); ov != def.end()) {
      if (!ov->is_object()) Fail(ctx, where, "'overrides': expected an object");
      for (auto o = ov->begin(); o != ov->end(); ++o) {
        std::string key = o.key();
        // The last colon splits the key, so "A:B:Light" means object "A:B" and type "Light".
        auto colon = key.rfind(':');
        if (colon == std::string::npos) Fail(ctx, where, "override '" + key + "' must name 'Path:Type'");
        // Overrides run before this definition's own components and children are added, so they
        // reach only what the nested template built.
        GameObject* target = ResolveObjectPath(go, key.substr(0, colon), {go});
        if (!target) Fail(ctx, where, "override '" + key + "' names no object");
        Component* c = target->FindComponentByTypeName(key.substr(colon + 1));
        if (!c) Fail(ctx, where, "override '" + key + "' names no component");
        // Uses the outer ctx, so a reference set by an override is resolved with the outer file's
        // references, not the template's.
        FieldVisitor v(o.value(), ctx, target, "object '" + where + "' override " + key);
        c->Reflect(v);
        v.CheckUnknown();
      }
    }
    if (auto comps = def.find("components"); comps != def.end()) AddComponents(engine, *go, *comps, ctx, where);
  } else {
    if (def.contains("overrides")) Fail(ctx, parentWhere, "'overrides' needs a 'prefab'");
    go = engine.CreateGameObject(name.empty() ? "GameObject" : name, parent);
    // Set before any field or component is applied, as waking is left to the caller once the whole
    // tree is wired.
    go->_activeInHierarchyForLoader(false);
    where = parentWhere.empty() ? go->Name() : parentWhere + "/" + go->Name();
    ApplyObjectFields(*go, def, ctx, where);
    if (auto comps = def.find("components"); comps != def.end()) AddComponents(engine, *go, *comps, ctx, where);
  }
  if (auto kids = def.find("children"); kids != def.end()) {
    if (!kids->is_array()) Fail(ctx, where, "'children': expected a list");
    for (const auto& kid : *kids) Build(engine, kid, &go->transform(), ctx, where);
  }
  return go;
}

Template::Template(nlohmann::json root, std::string path)
    : _json(std::make_unique<const nlohmann::json>(std::move(root))), _path(std::move(path)) {}

// Defined here, where the JSON type is complete, as the unique_ptr needs it to delete the value.
Template::~Template() = default;

GameObject* Template::Instantiate(Engine& engine, Transform* parent, const glm::vec3* position,
                                  const glm::quat* rotation) const {
  LoadContext ctx(engine.Resources(), _path);
  BuildingGuard building(_path);
  GameObject* root = Build(engine, *_json, parent, ctx, "");
  ctx.roots = {root};
  ctx.ResolveRefs();
  // Placed before waking, so Awake already sees the final pose. The value is in world space: under
  // an unrotated, unscaled parent at x 10, a position of x 12 is stored as local x 2.
  if (position) root->transform().SetPosition(*position);
  if (rotation) root->transform().SetRotation(*rotation);
  root->_wakeForLoader();
  return root;
}

}  // namespace engine
