#pragma once
// GL copies of meshes and textures, made the first time something draws them and
// freed once the CPU object is gone (Sweep). One per GL context, shared by the
// Renderer and the Canvas2D. Meshes and textures stay GL-free, so the headless game
// builds them without a context.

#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include <cstddef>
#include <memory>
#include <unordered_map>

namespace engine {

// Writes a frame's vertices into `buffer` (bound as GL_ARRAY_BUFFER on return) without
// asking the driver for new storage while they fit: the buffer grows with room to spare
// and is then rewritten in place. `capacity` is its size in bytes, kept by the caller.
void StreamVertices(unsigned buffer, std::size_t& capacity, const void* data, std::size_t bytes);

class GpuCache {
 public:
  struct MeshBuffers {
    unsigned vertexArray = 0;
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    int indexCount = 0;
  };

  GpuCache() = default;  // the GL context must be current from the first Get until destruction
  ~GpuCache();
  GpuCache(const GpuCache&) = delete;
  GpuCache& operator=(const GpuCache&) = delete;

  // Vertex attributes: 0 position, 1 normal, 2 uv. The vertex array is left bound.
  const MeshBuffers& Get(const std::shared_ptr<const Mesh>& mesh);
  unsigned Get(const std::shared_ptr<const Texture>& texture);  // GL texture name
  // Frees the GL objects of meshes and textures nobody holds any more.
  void Sweep();

  std::size_t MeshCount() const { return _meshes.size(); }
  std::size_t TextureCount() const { return _textures.size(); }

 private:
  struct MeshEntry {
    std::weak_ptr<const Mesh> owner;
    MeshBuffers buffers;
  };
  struct TextureEntry {
    std::weak_ptr<const Texture> owner;
    unsigned name = 0;
  };
  static void Free(MeshBuffers& buffers);

  // Keyed by address; an expired owner means the address may have been reused.
  std::unordered_map<const Mesh*, MeshEntry> _meshes;
  std::unordered_map<const Texture*, TextureEntry> _textures;
};

}  // namespace engine
