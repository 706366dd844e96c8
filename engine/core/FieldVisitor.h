#pragma once
// The small reflection every component declares once: Reflect(FieldVisitor& v)
// names its authored fields, v("_speed", _speed), and the loader reads them from
// content. Supported: bool, integers, float, double, text, vectors and colours
// ([x, y, z(, w)]), rotations (Euler degrees), enums (a number or a name when the
// enum offers TryParseEnum), weak references ({"ref": "Path/To:Type"}), assets
// ({"asset": "Materials/Ground"}), lists of any of these, and nested records with
// their own Reflect.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/ContentError.h"
#include "engine/core/Ease.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"

namespace engine {

class GameObject;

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
    if (const nlohmann::json* field = Declare(name)) Read(*field, value, name);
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
  std::shared_ptr<T> LoadAsset(const std::string& path, const std::string& f) {
    try {
      return _ctx.resources.Load<T>(path);
    } catch (const ContentError& e) {
      Fail(f, e.what());
    }
  }

  // The templates below read the JSON only through these, so that this header needs
  // no more of nlohmann/json than its declaration.
  // Marks the field as declared; its value, or null when the object has none.
  const nlohmann::json* Declare(const char* name);
  static bool IsNull(const nlohmann::json& j);
  // The length of a list; fails when the value is not one.
  size_t ListSize(const nlohmann::json& j, const std::string& f) const;
  static const nlohmann::json& Item(const nlohmann::json& j, size_t i);
  void RequireObject(const nlohmann::json& j, const std::string& f) const;
  // An enum as authored: a whole number, or else a name; fails on anything else.
  struct EnumValue {
    std::optional<int64_t> number;
    std::string name;
  };
  EnumValue ReadEnum(const nlohmann::json& j, const std::string& f) const;

  template <class T>
  void Read(const nlohmann::json& j, Ref<T>& v, const std::string& f) {
    ReadRef(j, v, f);
  }
  template <class T>
  void Read(const nlohmann::json& j, std::shared_ptr<T>& v, const std::string& f) {
    if (IsNull(j)) {
      v.reset();
      return;
    }
    v = LoadAsset<T>(AssetPath(j, f), f);
  }
  template <class T>
  void Read(const nlohmann::json& j, std::vector<T>& v, const std::string& f) {
    const size_t n = ListSize(j, f);
    v.clear();
    v.resize(n);
    for (size_t i = 0; i < n; ++i) Read(Item(j, i), v[i], f + "[" + std::to_string(i) + "]");
  }
  template <class E>
  requires std::is_enum_v<E>
  void Read(const nlohmann::json& j, E& v, const std::string& f) {
    const EnumValue authored = ReadEnum(j, f);
    if (authored.number) {
      v = static_cast<E>(*authored.number);
    } else if constexpr (requires(std::string_view s, E & e) { TryParseEnum(s, e); }) {
      if (!TryParseEnum(authored.name, v)) Fail(f, "unknown value '" + authored.name + "'");
    } else {
      Fail(f, "expected a number");
    }
  }
  template <class T>
  requires requires(T t, FieldVisitor& fv) { t.Reflect(fv); }
  void Read(const nlohmann::json& j, T& v, const std::string& f) {
    RequireObject(j, f);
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
