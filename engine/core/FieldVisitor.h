#pragma once
// The small reflection every component declares once: Reflect(FieldVisitor& v)
// names its authored fields, v("_speed", _speed), and the loader reads them from
// content. Supported: bool, integers, float, double, text, vectors and colours
// ([x, y, z(, w)]), rotations (Euler degrees), enums (a number or a name when the
// enum offers TryParseEnum), weak references ({"ref": "Path/To:Type"}), assets
// ({"asset": "Materials/Ground"}), lists of any of these, and nested records with
// their own Reflect.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/ContentError.h"
#include "engine/core/Ease.h"
#include "engine/core/Ref.h"

namespace engine {

class GameObject;
class ResourceStore;

// What a load of one file needs: the store, the file name for messages, the
// references to wire once every object exists, and the roots "/" paths start from.
struct LoadContext {
  LoadContext(ResourceStore& store, std::string file) : resources(store), file(std::move(file)) {}
  struct PendingRef {
    GameObject* owner;
    std::string path;
    Ref_Base* ref;
    std::string where;
  };
  ResourceStore& resources;
  std::string file;
  std::vector<PendingRef> refs;
  std::vector<GameObject*> roots;
  // Resolves every pending reference; throws ContentError naming the first that fails.
  void ResolveRefs();
};

// Finds the object a path names from `from`: "Body/Muzzle" (children), ".." (parent),
// "." (itself), "/Name/..." (from the file's top-level objects).
GameObject* ResolveObjectPath(GameObject* from, const std::string& path, const std::vector<GameObject*>& roots);

bool TryParseEnum(std::string_view name, Ease& out);

class FieldVisitor {
 public:
  FieldVisitor(const nlohmann::json& fields, LoadContext& ctx, GameObject* owner, std::string where)
      : _json(fields), _ctx(ctx), _owner(owner), _where(std::move(where)) {}

  template <class T>
  FieldVisitor& operator()(const char* name, T& value) {
    _seen.insert(name);
    if (!_json.is_object()) return *this;
    auto it = _json.find(name);
    if (it == _json.end()) return *this;
    Read(*it, value, name);
    return *this;
  }

  // Every key of the JSON object must name a declared field ("type" excepted).
  void CheckUnknown() const;
  // Every field declared so far must be present; fails naming all that are absent.
  void RequireAll() const;
  [[noreturn]] void Fail(const std::string& field, const std::string& message) const;

 private:
  void Read(const nlohmann::json& j, bool& v, const std::string& f);
  void Read(const nlohmann::json& j, int32_t& v, const std::string& f);
  void Read(const nlohmann::json& j, int64_t& v, const std::string& f);
  void Read(const nlohmann::json& j, float& v, const std::string& f);
  void Read(const nlohmann::json& j, double& v, const std::string& f);
  void Read(const nlohmann::json& j, std::string& v, const std::string& f);
  void Read(const nlohmann::json& j, glm::vec2& v, const std::string& f);
  void Read(const nlohmann::json& j, glm::vec3& v, const std::string& f);
  void Read(const nlohmann::json& j, glm::vec4& v, const std::string& f);
  void Read(const nlohmann::json& j, glm::quat& v, const std::string& f);
  void ReadNumbers(const nlohmann::json& j, float* out, int n, const std::string& f);
  void ReadRef(const nlohmann::json& j, Ref_Base& ref, const std::string& f);
  std::string AssetPath(const nlohmann::json& j, const std::string& f);
  template <class T>
  std::shared_ptr<T> LoadAsset(const std::string& path, const std::string& f);

  template <class T>
  void Read(const nlohmann::json& j, Ref<T>& v, const std::string& f) {
    ReadRef(j, v, f);
  }
  template <class T>
  void Read(const nlohmann::json& j, std::shared_ptr<T>& v, const std::string& f) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    v = LoadAsset<T>(AssetPath(j, f), f);
  }
  template <class T>
  void Read(const nlohmann::json& j, std::vector<T>& v, const std::string& f) {
    if (!j.is_array()) Fail(f, "expected a list");
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) Read(j[i], v[i], f + "[" + std::to_string(i) + "]");
  }
  template <class E>
  requires std::is_enum_v<E>
  void Read(const nlohmann::json& j, E& v, const std::string& f) {
    if (j.is_number_integer()) {
      v = static_cast<E>(j.get<int64_t>());
    } else if (j.is_string()) {
      if constexpr (requires(std::string_view s, E & e) { TryParseEnum(s, e); }) {
        if (!TryParseEnum(j.get<std::string>(), v)) Fail(f, "unknown value '" + j.get<std::string>() + "'");
      } else {
        Fail(f, "expected a number");
      }
    } else {
      Fail(f, "expected a number or a name");
    }
  }
  template <class T>
  requires requires(T t, FieldVisitor& fv) { t.Reflect(fv); }
  void Read(const nlohmann::json& j, T& v, const std::string& f) {
    if (!j.is_object()) Fail(f, "expected an object");
    FieldVisitor nested(j, _ctx, _owner, _where + " field '" + f + "'");
    v.Reflect(nested);
    nested.CheckUnknown();
  }

  const nlohmann::json& _json;
  LoadContext& _ctx;
  GameObject* _owner;
  std::string _where;
  std::set<std::string> _seen;
};

}  // namespace engine

#include "engine/core/Resources.h"

namespace engine {
template <class T>
std::shared_ptr<T> FieldVisitor::LoadAsset(const std::string& path, const std::string& f) {
  try {
    return _ctx.resources.Load<T>(path);
  } catch (const ContentError& e) {
    Fail(f, e.what());
  }
}
}  // namespace engine
