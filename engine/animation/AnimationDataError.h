#pragma once
// The error the animation loaders throw internally while reading authored JSON; they
// catch it at the top, log it with the resource path and answer with no asset.

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class AnimationDataError : public std::runtime_error {
 public:
  explicit AnimationDataError(const std::string& fieldAndProblem) : std::runtime_error(fieldAndProblem) {}
};

// A misspelt key ("exittime") would otherwise be dropped without a word.
inline void RequireKnownKeys(const nlohmann::json& object, std::initializer_list<std::string_view> known,
                             const std::string& field) {
  for (const auto& [key, value] : object.items()) {
    bool found = false;
    for (std::string_view k : known) found = found || key == k;
    if (!found) throw AnimationDataError((field.empty() ? key : field + "." + key) + ": unknown field");
  }
}

}  // namespace engine
