/*
 * Holds the layer matrix as one 32-bit mask per layer, where bit b of _masks[a] says whether a and
 * b interact. SetInteract writes both halves of a pair, so Interact needs to look at only one.
 * LoadJson fills a fresh table through ReadLayer and SetInteract, then copies it over this one
 * once every pair has been read.
 */
#include "engine/physics/LayerTable.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {
// NameOf returns a reference, so the answer for an invalid layer needs a string that outlives the
// call.
const std::string kNoName;

// A layer given by name or by index; -1 with `error` set when it is neither.
int ReadLayer(const nlohmann::json& value, const std::string& field, std::string& error) {
  if (value.is_number_integer()) {
    // Read as 64 bits so that the range check sees the full number: 4294967304 cut to 32 bits
    // would pass as layer 8.
    const auto index = value.get<int64_t>();
    if (index >= 0 && index < LayerTable::kCount) return static_cast<int>(index);
    error = field + ": layer index " + value.dump() + " is outside 0..31";
    return -1;
  }
  if (value.is_string()) {
    const int index = LayerTable::IndexOf(value.get<std::string>());
    if (index >= 0) return index;
    error = field + ": unknown layer \"" + value.get<std::string>() + "\"";
    return -1;
  }
  error = field + ": a layer is a name or an index, not " + value.dump();
  return -1;
}
}  // namespace

LayerTable::LayerTable() { _masks.fill(PhysicsLayer::AllLayers); }

int LayerTable::IndexOf(std::string_view name) {
  if (name.empty()) return -1;
  return Layers::NameToLayer(std::string(name));
}

const std::string& LayerTable::NameOf(int layer) { return IsValid(layer) ? Layers::LayerToName(layer) : kNoName; }

bool LayerTable::Interact(int a, int b) const {
  if (!IsValid(a) || !IsValid(b)) return false;
  return (_masks[a] >> b) & 1u;
}

void LayerTable::SetInteract(int a, int b, bool interact) {
  if (!IsValid(a) || !IsValid(b)) return;
  if (interact) {
    _masks[a] |= 1u << b;
    _masks[b] |= 1u << a;
  } else {
    // Ignoring 8 and 11 clears bit 11 of mask 8 and bit 8 of mask 11. With a equal to b both lines
    // clear the same bit, which does no harm.
    _masks[a] &= ~(1u << b);
    _masks[b] &= ~(1u << a);
  }
}

uint32_t LayerTable::Mask(int layer) const { return IsValid(layer) ? _masks[layer] : 0u; }

bool LayerTable::LoadJson(const nlohmann::json& data, std::string* error) {
  std::string message;
  auto fail = [&](std::string text) {
    if (error) *error = std::move(text);
    return false;
  };
  if (!data.is_object()) return fail("layer matrix: expected an object, got " + std::string(data.type_name()));
  for (const auto& [key, value] : data.items())
    if (key != "ignore") return fail("layer matrix: unknown field \"" + key + "\"");

  // Built on a fresh table so that a malformed document leaves this one untouched.
  LayerTable next;
  // Without this key the load still succeeds, and the table goes back to every pair interacting.
  if (data.contains("ignore")) {
    const auto& ignore = data["ignore"];
    if (!ignore.is_array()) return fail("ignore: expected a list of [layer, layer] pairs");
    for (size_t i = 0; i < ignore.size(); ++i) {
      const std::string field = "ignore[" + std::to_string(i) + "]";
      const auto& pair = ignore[i];
      if (!pair.is_array() || pair.size() != 2) return fail(field + ": expected a pair [layer, layer]");
      const int a = ReadLayer(pair[0], field + "[0]", message);
      if (a < 0) return fail(message);
      const int b = ReadLayer(pair[1], field + "[1]", message);
      if (b < 0) return fail(message);
      next.SetInteract(a, b, false);
    }
  }
  *this = next;
  return true;
}

}  // namespace engine
