/*
 * Uploads meshes and textures to GL when they are first asked for and answers later requests from
 * two maps keyed by address. Both Get methods drop an entry whose weak owner has expired before
 * building a new one, so an object placed at a reused address does not inherit the old one's GL
 * data. Sweep clears such entries for addresses nobody asks about again. StreamVertices stands
 * apart from the maps and serves data that is rewritten often.
 */
#include "engine/render/GpuCache.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

void StreamVertices(unsigned buffer, std::size_t& capacity, const void* data, std::size_t bytes) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  if (bytes > capacity) {
    // Grows to half as much again, with a floor of 64 KiB: 100000 bytes reserve 150000, while 1000
    // bytes reserve 65536.
    capacity = std::max(bytes + bytes / 2, std::size_t{64 * 1024});
    // The null pointer reserves storage without filling it. The old contents are lost, which is
    // fine because the write below starts again at offset 0.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
  }
  if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

GpuCache::~GpuCache() {
  for (auto& [key, entry] : _meshes) Free(entry.buffers);
  for (auto& [key, entry] : _textures) glDeleteTextures(1, &entry.name);
}

void GpuCache::Free(MeshBuffers& buffers) {
  glDeleteVertexArrays(1, &buffers.vertexArray);
  glDeleteBuffers(1, &buffers.vertexBuffer);
  glDeleteBuffers(1, &buffers.indexBuffer);
  // Zeroes the names; GL ignores a delete of name 0, so freeing the same struct again does
  // nothing.
  buffers = {};
}

// The reference points into the map and holds until that entry is erased, by Sweep or by a later
// Get that finds it expired; adding other meshes does not move it.
const GpuCache::MeshBuffers& GpuCache::Get(const std::shared_ptr<const Mesh>& mesh) {
  assert(mesh && "a mesh to draw");
  auto it = _meshes.find(mesh.get());
  if (it != _meshes.end() && !it->second.owner.expired()) {
    glBindVertexArray(it->second.buffers.vertexArray);
    return it->second.buffers;
  }
  if (it != _meshes.end()) {
    Free(it->second.buffers);
    _meshes.erase(it);
  }
  MeshBuffers buffers;
  glGenVertexArrays(1, &buffers.vertexArray);
  glGenBuffers(1, &buffers.vertexBuffer);
  glGenBuffers(1, &buffers.indexBuffer);
  glBindVertexArray(buffers.vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, buffers.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->Vertices().size() * sizeof(Vertex)),
               mesh->Vertices().data(), GL_STATIC_DRAW);
  // The index buffer binding is stored in the vertex array, so this must happen while that array
  // is bound. The vertex buffer is instead captured by the attribute pointers below.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->Indices().size() * sizeof(std::uint32_t)),
               mesh->Indices().data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, uv)));
  buffers.indexCount = static_cast<int>(mesh->Indices().size());
  return _meshes.emplace(mesh.get(), MeshEntry{mesh, buffers}).first->second.buffers;
}

// A hit returns the name without binding it, while a miss leaves the new texture bound, so callers
// should bind the result themselves.
unsigned GpuCache::Get(const std::shared_ptr<const Texture>& texture) {
  assert(texture && "a texture to draw");
  auto it = _textures.find(texture.get());
  if (it != _textures.end() && !it->second.owner.expired()) return it->second.name;
  if (it != _textures.end()) {
    glDeleteTextures(1, &it->second.name);
    _textures.erase(it);
  }
  const Image& image = texture->GetImage();
  // A white picture goes up as its alpha alone, read back as white by the swizzle:
  // a quarter of the texture memory, and the same colour wherever it is sampled.
  const bool alphaOnly = texture->GetFormat() == Texture::Format::WhiteAlpha;
  const int channels = alphaOnly ? 1 : 4;
  const GLint internalFormat = alphaOnly ? GL_R8 : GL_RGBA8;
  const GLenum format = alphaOnly ? GL_RED : GL_RGBA;
  std::vector<std::uint8_t> alpha;
  if (alphaOnly) {
    alpha.resize(image.Pixels().size() / 4);
    for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = image.Pixels()[i * 4 + 3];
  }
  const std::span<const std::uint8_t> pixels = alphaOnly ? std::span<const std::uint8_t>(alpha) : image.Pixels();
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // Rows are packed without padding. With GL's default alignment of 4, a one-channel row 5 pixels
  // wide would be read as 8 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, image.Width(), image.Height(), 0, format, GL_UNSIGNED_BYTE,
               pixels.data());
  if (alphaOnly) {
    const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  }
  const bool linear = texture->GetFilter() == Texture::Filter::Linear;
  if (linear) {
    // The smaller levels are made here rather than by glGenerateMipmap, for which
    // llvmpipe first compiles a blit: some 100 ms of the first frame on two cores.
    std::vector<std::uint8_t> level;
    std::span<const std::uint8_t> above = pixels;
    int width = image.Width();
    int height = image.Height();
    // Runs down to 1x1, since a mipmapping filter needs the whole chain: 8x2 gives 4x1, 2x1 and
    // 1x1.
    for (int i = 1; width > 1 || height > 1; ++i) {
      // The new level is complete before it replaces the old one, so above may still view the old
      // storage during the call. It is pointed at the new storage afterwards.
      level = Image::HalvedPixels(above, width, height, channels);
      width = std::max(1, width / 2);
      height = std::max(1, height / 2);
      glTexImage2D(GL_TEXTURE_2D, i, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, level.data());
      above = level;
    }
  }
  // GL's default minifying filter expects mipmaps, so a nearest texture with its single level
  // would be incomplete without this.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Must follow the last upload, because for four channels the pixels span views the image's own
  // storage.
  texture->ReleasePixels();
  _textures.emplace(texture.get(), TextureEntry{texture, name});
  return name;
}

void GpuCache::Sweep() {
  for (auto it = _meshes.begin(); it != _meshes.end();) {
    if (it->second.owner.expired()) {
      Free(it->second.buffers);
      // erase returns the next entry, so the loop advances by itself only when nothing was
      // removed.
      it = _meshes.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = _textures.begin(); it != _textures.end();) {
    if (it->second.owner.expired()) {
      glDeleteTextures(1, &it->second.name);
      it = _textures.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
