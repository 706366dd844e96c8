#pragma once
// Reads what was drawn this frame back from the GL back buffer, before the swap.

#include "engine/render/Image.h"

#include <glm/vec2.hpp>

#include <filesystem>

namespace engine {

class Screenshot {
 public:
  // The back buffer's pixels, top row first; `size` is the drawable size in pixels.
  static Image Capture(glm::ivec2 size);
  // Capture, then write a PNG; false (and an error in the log) when it cannot be written.
  static bool Save(glm::ivec2 size, const std::filesystem::path& path);
};

}  // namespace engine
