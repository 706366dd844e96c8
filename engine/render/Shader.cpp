/*
 * Builds a GL program from vertex and fragment source and sets its uniforms by name. The
 * constructor compiles both stages, links them and logs what fails; the destructor deletes the
 * program. Uniform locations are looked up once and then kept in a map. Use must come before Set,
 * since the glUniform calls write to whichever program is current. Both add to one running count
 * of state calls.
 */
#include "engine/render/Shader.h"

#include <epoxy/gl.h>
#include <spdlog/spdlog.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cassert>
#include <string>

namespace engine {

namespace {

// Returns the compiled stage, which the caller must delete, or 0 after logging the driver's
// message. The length is passed explicitly because a string_view need not end in a null.
GLuint Compile(std::string_view name, GLenum stage, std::string_view source) {
  const GLuint shader = glCreateShader(stage);
  const char* text = source.data();
  const auto length = static_cast<GLint>(source.size());
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint logLength = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    // At least one byte, so a driver that reports an empty log still gives a valid buffer.
    std::string log(static_cast<std::size_t>(std::max(logLength, 1)), '\0');
    glGetShaderInfoLog(shader, logLength, nullptr, log.data());
    spdlog::error("render: shader {} ({}) does not compile: {}", name,
                  stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

Shader::Shader(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource) : _name(name) {
  const GLuint vertex = Compile(name, GL_VERTEX_SHADER, vertexSource);
  const GLuint fragment = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
  // Both stages are compiled before this test, so one run logs the errors of both.
  if (vertex != 0 && fragment != 0) {
    _program = glCreateProgram();
    glAttachShader(_program, vertex);
    glAttachShader(_program, fragment);
    glLinkProgram(_program);
    GLint ok = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
      GLint logLength = 0;
      glGetProgramiv(_program, GL_INFO_LOG_LENGTH, &logLength);
      std::string log(static_cast<std::size_t>(std::max(logLength, 1)), '\0');
      glGetProgramInfoLog(_program, logLength, nullptr, log.data());
      spdlog::error("render: shader {} does not link: {}", name, log);
      glDeleteProgram(_program);
      _program = 0;
    }
  }
  // A stage attached to a linked program is only marked for deletion here, and goes when the
  // program does.
  if (vertex != 0) glDeleteShader(vertex);
  if (fragment != 0) glDeleteShader(fragment);
  // With NDEBUG defined this check vanishes, and a failure shows only in the log.
  assert(_program != 0 && "the engine's shaders compile and link");
}

Shader::~Shader() {
  if (_program != 0) glDeleteProgram(_program);
}

void Shader::Use() {
  ++_stateCalls;
  glUseProgram(_program);
}

int Shader::Location(std::string_view uniform) {
  ++_stateCalls;  // every Set asks for its location once
  const auto it = _locations.find(uniform);
  if (it != _locations.end()) return it->second;
  const int location = glGetUniformLocation(_program, std::string(uniform).c_str());
  // A name the program lacks is kept too, as -1, which glUniform calls silently ignore.
  _locations.emplace(std::string(uniform), location);
  return location;
}

void Shader::Set(std::string_view uniform, int value) { glUniform1i(Location(uniform), value); }
void Shader::Set(std::string_view uniform, float value) { glUniform1f(Location(uniform), value); }
void Shader::Set(std::string_view uniform, glm::vec2 value) {
  glUniform2fv(Location(uniform), 1, glm::value_ptr(value));
}
void Shader::Set(std::string_view uniform, glm::vec3 value) {
  glUniform3fv(Location(uniform), 1, glm::value_ptr(value));
}
void Shader::Set(std::string_view uniform, glm::vec4 value) {
  glUniform4fv(Location(uniform), 1, glm::value_ptr(value));
}
void Shader::Set(std::string_view uniform, const glm::mat4& value) {
  // GL_FALSE means no transpose: glm already stores matrices by column, as GL expects.
  glUniformMatrix4fv(Location(uniform), 1, GL_FALSE, glm::value_ptr(value));
}

}  // namespace engine
