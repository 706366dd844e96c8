/*
 * Turns authored JSON values into typed fields and links references between scene objects. A
 * Reflect call declares each field by name; a value that is present goes to the Read overload for
 * its type, while an absent one leaves the field as it was. Bad input throws ContentError.
 * References take two passes: ReadRef only queues them in the LoadContext, and ResolveRefs walks
 * their paths, so it must run once the objects and roots exist.
 */
#include "engine/core/FieldVisitor.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

// Having this overload is what lets the enum Read template accept an Ease by name; an enum without
// one takes numbers only.
bool TryParseEnum(std::string_view name, Ease& out) { return EaseFromName(name, out); }

void FieldVisitor::Fail(const std::string& field, const std::string& message) const {
  throw ContentError(_ctx.file + ": " + _where + ": field '" + field + "': " + message);
}

// The name is recorded before the lookup, so absent fields count as declared too: RequireAll
// depends on that to find them, and CheckUnknown to know the permitted keys.
const nlohmann::json* FieldVisitor::Declare(const char* name) {
  _seen.insert(name);
  if (!_json.is_object()) return nullptr;
  auto it = _json.find(name);
  return it == _json.end() ? nullptr : &*it;
}

bool FieldVisitor::IsNull(const nlohmann::json& j) { return j.is_null(); }

size_t FieldVisitor::ListSize(const nlohmann::json& j, const std::string& f) const {
  if (!j.is_array()) Fail(f, "expected a list");
  return j.size();
}

const nlohmann::json& FieldVisitor::Item(const nlohmann::json& j, size_t i) { return j[i]; }

void FieldVisitor::RequireObject(const nlohmann::json& j, const std::string& f) const {
  if (!j.is_object()) Fail(f, "expected an object");
}

// Fills either the number or the name, and the caller tests the number first. A number is not
// checked against the enumerators, and 1.0 is refused because JSON holds it as a float.
FieldVisitor::EnumValue FieldVisitor::ReadEnum(const nlohmann::json& j, const std::string& f) const {
  if (j.is_number_integer()) return {j.get<int64_t>(), {}};
  if (j.is_string()) return {std::nullopt, j.get<std::string>()};
  Fail(f, "expected a number or a name");
}

// Call it after Reflect: a field not yet declared would be reported as unknown.
void FieldVisitor::CheckUnknown() const {
  if (!_json.is_object()) return;
  for (auto it = _json.begin(); it != _json.end(); ++it)
    if (it.key() != "type" && !_seen.count(it.key())) Fail(it.key(), "unknown field");
}

// A key whose value is null counts as present. The names come out sorted, as _seen is an ordered
// set.
void FieldVisitor::RequireAll() const {
  std::string missing;
  for (const std::string& name : _seen)
    if (!_json.is_object() || !_json.contains(name)) missing += (missing.empty() ? "'" : ", '") + name + "'";
  if (!missing.empty()) throw ContentError(_ctx.file + ": " + _where + ": missing field(s) " + missing);
}

void FieldVisitor::Read(const nlohmann::json& j, bool& v, const std::string& f) {
  if (!j.is_boolean()) Fail(f, "expected true or false");
  v = j.get<bool>();
}

void FieldVisitor::Read(const nlohmann::json& j, int32_t& v, const std::string& f) {
  if (!j.is_number_integer()) Fail(f, "expected a whole number");
  // Read at 64 bits first, so that 3000000000 fails the range check instead of being narrowed to a
  // negative number.
  int64_t x = j.get<int64_t>();
  if (x < INT32_MIN || x > INT32_MAX) Fail(f, "number out of range");
  v = static_cast<int32_t>(x);
}

void FieldVisitor::Read(const nlohmann::json& j, int64_t& v, const std::string& f) {
  if (!j.is_number_integer()) Fail(f, "expected a whole number");
  v = j.get<int64_t>();
}

void FieldVisitor::Read(const nlohmann::json& j, float& v, const std::string& f) {
  if (!j.is_number()) Fail(f, "expected a number");
  v = j.get<float>();
}

void FieldVisitor::Read(const nlohmann::json& j, double& v, const std::string& f) {
  if (!j.is_number()) Fail(f, "expected a number");
  v = j.get<double>();
}

void FieldVisitor::Read(const nlohmann::json& j, std::string& v, const std::string& f) {
  if (!j.is_string()) Fail(f, "expected a text");
  v = j.get<std::string>();
}

// Writes n floats in a row from out, so callers pass the first component of a vector whose
// components are contiguous. A bad item throws after the earlier ones have been written.
void FieldVisitor::ReadNumbers(const nlohmann::json& j, float* out, int n, const std::string& f) {
  if (!j.is_array() || static_cast<int>(j.size()) != n) Fail(f, "expected a list of " + std::to_string(n) + " numbers");
  for (int i = 0; i < n; ++i) {
    if (!j[i].is_number()) Fail(f, "expected a list of " + std::to_string(n) + " numbers");
    out[i] = j[i].get<float>();
  }
}

void FieldVisitor::Read(const nlohmann::json& j, glm::vec2& v, const std::string& f) { ReadNumbers(j, &v.x, 2, f); }
void FieldVisitor::Read(const nlohmann::json& j, glm::vec3& v, const std::string& f) { ReadNumbers(j, &v.x, 3, f); }
void FieldVisitor::Read(const nlohmann::json& j, glm::vec4& v, const std::string& f) {
  // Colours may leave out alpha.
  if (j.is_array() && j.size() == 3) {
    ReadNumbers(j, &v.x, 3, f);
    v.w = 1;
    return;
  }
  ReadNumbers(j, &v.x, 4, f);
}
void FieldVisitor::Read(const nlohmann::json& j, glm::quat& v, const std::string& f) {
  glm::vec3 e;
  ReadNumbers(j, &e.x, 3, f);
  v = EulerToQuat(e);
}

// Null queues nothing and leaves the reference alone. Otherwise the address of ref is kept, so the
// field must not move before ResolveRefs; the list reader resizes its vector before reading items
// for this to hold.
void FieldVisitor::ReadRef(const nlohmann::json& j, Ref_Base& ref, const std::string& f) {
  if (j.is_null()) return;
  if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string()) Fail(f, "expected {\"ref\": \"path\"}");
  if (!_owner) Fail(f, "references are only allowed on scene objects");
  _ctx.refs.push_back({_owner, j["ref"].get<std::string>(), &ref, _where + ": field '" + f + "'"});
}

std::string FieldVisitor::AssetPath(const nlohmann::json& j, const std::string& f) {
  if (j.is_string()) return j.get<std::string>();
  if (!j.is_object() || !j.contains("asset") || !j["asset"].is_string()) Fail(f, "expected {\"asset\": \"path\"}");
  return j["asset"].get<std::string>();
}

// An empty path yields from itself, and ".." above a top-level object yields null. With
// "/Tank/Body", end is 5, first is "Tank" and pos becomes 6, so the walk goes on at "Body".
GameObject* ResolveObjectPath(GameObject* from, const std::string& path, const std::vector<GameObject*>& roots) {
  GameObject* current = from;
  size_t pos = 0;
  if (!path.empty() && path[0] == '/') {
    size_t end = path.find('/', 1);
    std::string first = path.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    current = nullptr;
    for (GameObject* r : roots)
      if (r && r->Name() == first) {
        current = r;
        break;
      }
    if (!current) return nullptr;
    if (end == std::string::npos) return current;
    pos = end + 1;
  }
  while (current && pos <= path.size()) {
    size_t end = path.find('/', pos);
    std::string seg = path.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (seg == "..") {
      Transform* p = current->transform().Parent();
      current = p ? &p->gameObject() : nullptr;
    } else if (!seg.empty() && seg != ".") {
      Transform* c = current->transform().Find(seg);
      current = c ? &c->gameObject() : nullptr;
    }
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return current;
}

void LoadContext::ResolveRefs() {
  for (auto& r : refs) {
    std::string objectPath = r.path;
    std::string typeName;
    // The last colon splits path from type: "Body:Light" gives "Body" and "Light", and ":Light"
    // searches the owner itself. A colon within an object's name would be taken for this
    // separator.
    if (auto colon = r.path.rfind(':'); colon != std::string::npos) {
      objectPath = r.path.substr(0, colon);
      typeName = r.path.substr(colon + 1);
    }
    GameObject* target = ResolveObjectPath(r.owner, objectPath, roots);
    if (!target) throw ContentError(file + ": " + r.where + ": reference '" + r.path + "' names no object");
    bool ok = false;
    if (!typeName.empty()) {
      for (auto& c : target->Components())
        if (typeName == c->TypeName() && r.ref->TryAssign(c.get())) {
          ok = true;
          break;
        }
    } else {
      // Without a type the first taker wins: the object, its transform, then its components in
      // list order.
      ok = r.ref->TryAssign(target) || r.ref->TryAssign(&target->transform());
      for (size_t i = 0; !ok && i < target->Components().size(); ++i)
        ok = r.ref->TryAssign(target->Components()[i].get());
    }
    if (!ok)
      throw ContentError(file + ": " + r.where + ": reference '" + r.path + "' names no " +
                         (typeName.empty() ? std::string("matching component") : typeName));
  }
  refs.clear();
}

}  // namespace engine
