#pragma once
// A linked GLSL program with cached uniform locations. Needs a current GL context.
// Shader sources are the engine's own, so a compile or link failure is a programmer
// error: it is logged with the driver's message and asserted.

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

class Shader {
 public:
  Shader(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource);
  ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  void Use();
  bool Valid() const { return _program != 0; }
  unsigned Program() const { return _program; }

  void Set(std::string_view uniform, int value);
  void Set(std::string_view uniform, float value);
  void Set(std::string_view uniform, glm::vec2 value);
  void Set(std::string_view uniform, glm::vec3 value);
  void Set(std::string_view uniform, glm::vec4 value);
  void Set(std::string_view uniform, const glm::mat4& value);

  // Use and Set calls so far, for the renderer's count of state changes.
  std::uint64_t StateCalls() const { return _stateCalls; }
  // The renderer's frame whose shared uniforms this program holds.
  std::uint64_t FrameStamp() const { return _frameStamp; }
  void SetFrameStamp(std::uint64_t frame) { _frameStamp = frame; }

 private:
  int Location(std::string_view uniform);

  // Looked up by string_view without building a string: uniforms are set every draw.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
  };

  std::string _name;  // for error messages
  unsigned _program = 0;
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> _locations;
  std::uint64_t _stateCalls = 0;
  std::uint64_t _frameStamp = 0;
};

}  // namespace engine
