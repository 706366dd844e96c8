#pragma once
// A problem in authored content (a missing resource, a malformed file, a field of
// the wrong type, a reference that resolves to nothing). The message is one line
// naming the file, the object and the field; the program reports it and exits.
#include <stdexcept>
#include <string>

namespace engine {

class ContentError : public std::runtime_error {
 public:
  explicit ContentError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace engine
