#include "engine/render/Renderer.h"

#include "engine/render/ParticleSimulation.h"
#include "engine/render/Shader.h"
#include "engine/render/Trail.h"

#include <epoxy/gl.h>
#include <spdlog/spdlog.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <string>

namespace engine {

namespace {

// Per-instance attributes follow the mesh's three: a model matrix in four columns, then a colour.
constexpr GLuint InstanceModelLocation = 3;
constexpr GLuint InstanceColorLocation = 7;

constexpr const char* FogGlsl = R"(
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;   // start, end (distance from the camera)
uniform float uFogAmount; // 0 when fog is off
float FogFactor(vec3 world) {
  float distance = length(world - uCameraPosition);
  return clamp((distance - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-4), 0.0, 1.0) * uFogAmount;
}
)";

constexpr const char* LitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec4 uMaterialColor;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  // For model = T*R*S the normal matrix R*S^-1 equals model * S^-2: no inverse per vertex.
  mat3 m = mat3(model);
  vec3 scale2 = max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-12));
  vNormal = m * (aNormal / scale2);
  vWorld = world.xyz;
  vColor = iColor * uMaterialColor;
  gl_Position = uViewProjection * world;
}
)";

constexpr const char* LitFragmentHead = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uEmission;
uniform int uGround;
out vec4 outColor;
)";

constexpr const char* LitFragmentBody = R"(
float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float Noise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(Hash(i), Hash(i + vec2(1, 0)), u.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), u.x), u.y);
}
void main() {
  vec3 n = normalize(vNormal);
  float diffuse = max(dot(n, -uLightDirection), 0.0);
  // Tops catch more sky than undersides: a cheap hemisphere ambient keeps shapes readable.
  vec3 light = uAmbient * mix(0.7, 1.1, 0.5 + 0.5 * n.y) + uLightColor * diffuse;
  vec3 base = vColor.rgb;
  if (uGround == 1) {
    float t = 0.65 * Noise(vWorld.xz * 0.12) + 0.35 * Noise(vWorld.xz * 0.7);
    base *= mix(0.93, 1.04, t);
  }
  // A faint rim where the surface turns away from the eye keeps silhouettes readable
  // against sand of a similar brightness.
  vec3 toEye = normalize(uCameraPosition - vWorld);
  float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * 0.18;
  vec3 color = mix(base * light + rim * uLightColor, base, uEmission);
  outColor = vec4(mix(color, uFogColor, FogFactor(vWorld)), vColor.a);
}
)";

constexpr const char* SpriteVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProjection;
uniform int uFacing;  // 0 ground, 1 camera, 2 model
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec3 world;
  if (uFacing == 1) {
    world = iModel3.xyz + uCameraRight * aPosition.x * length(iModel0.xyz) + uCameraUp * aPosition.y * length(iModel1.xyz);
  } else if (uFacing == 0) {
    world = (model * vec4(aPosition.x, 0.0, -aPosition.y, 1.0)).xyz;
  } else {
    world = (model * vec4(aPosition, 1.0)).xyz;
  }
  vWorld = world;
  vUv = vec2(aUv.x, 1.0 - aUv.y);  // images are stored top row first
  vColor = iColor;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

constexpr const char* SpriteFragmentHead = R"(#version 330 core
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uFogFades;  // shadows fade out in the fog instead of taking its colour
out vec4 outColor;
)";

constexpr const char* SpriteFragmentBody = R"(
void main() {
  vec4 color = texture(uTexture, vUv) * vColor;
  float fog = FogFactor(vWorld);
  if (uFogFades == 1) {
    color.a *= 1.0 - fog;
  } else {
    color.rgb = mix(color.rgb, uFogColor, fog);
  }
  if (color.a < 0.004) discard;
  outColor = color;
}
)";

constexpr const char* TrailVertexSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec4 vColor;
void main() {
  vWorld = aPosition;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

constexpr const char* TrailFragmentHead = R"(#version 330 core
in vec3 vWorld;
in vec4 vColor;
out vec4 outColor;
)";

constexpr const char* TrailFragmentBody = R"(
void main() {
  outColor = vec4(mix(vColor.rgb, uFogColor, FogFactor(vWorld)), vColor.a);
}
)";

std::string Join(const char* head, const char* body) { return std::string(head) + FogGlsl + body; }

}  // namespace

Renderer::Renderer(std::shared_ptr<GpuCache> cache) : _cache(cache ? std::move(cache) : std::make_shared<GpuCache>()) {
  _litShader = std::make_unique<Shader>("lit", LitVertex, Join(LitFragmentHead, LitFragmentBody));
  _spriteShader = std::make_unique<Shader>("sprite", SpriteVertex, Join(SpriteFragmentHead, SpriteFragmentBody));
  _trailShader = std::make_unique<Shader>("trail", TrailVertexSource, Join(TrailFragmentHead, TrailFragmentBody));
  glGenBuffers(1, &_instanceBuffer);
  glGenVertexArrays(1, &_trailArray);
  glGenBuffers(1, &_trailBuffer);
  glBindVertexArray(_trailArray);
  glBindBuffer(GL_ARRAY_BUFFER, _trailBuffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TrailVertex),
                        reinterpret_cast<const void*>(offsetof(TrailVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(TrailVertex),
                        reinterpret_cast<const void*>(offsetof(TrailVertex, color)));
  glBindVertexArray(0);

  _quad = std::make_shared<const Mesh>(Mesh::Quad({1.0f, 1.0f}));
  _particleCube = std::make_shared<const Mesh>(Mesh::Box({1.0f, 1.0f, 1.0f}));
  auto particleMaterial = std::make_shared<Material>(ShaderKind::Lit);
  particleMaterial->SetFloat(Material::EmissionProperty, 0.35f);  // bright enough to read as effect, still shaded
  _particleMaterial = std::move(particleMaterial);
  _shadowTexture = std::make_shared<const Texture>(Texture::SoftDisc(64));
}

Renderer::~Renderer() {
  glDeleteBuffers(1, &_instanceBuffer);
  glDeleteBuffers(1, &_trailBuffer);
  glDeleteVertexArrays(1, &_trailArray);
}

void Renderer::BeginFrame(const CameraView& camera, glm::ivec2 viewportPixels) {
  assert(!_inFrame && "EndFrame before the next BeginFrame");
  _inFrame = true;
  _camera = camera;
  _cameraPosition = glm::vec3(glm::inverse(camera.view)[3]);
  _viewport = viewportPixels;
  _list.Begin(_cameraPosition);
}

void Renderer::DrawMesh(const std::shared_ptr<const Mesh>& mesh, const std::shared_ptr<const Material>& material,
                        const glm::mat4& model, glm::vec4 tint) {
  assert(_inFrame && "draw between BeginFrame and EndFrame");
  _list.AddMesh(mesh, material, model, tint);
}

void Renderer::DrawSprite(const std::shared_ptr<const Texture>& texture, const glm::mat4& model, glm::vec4 tint,
                          SpriteFacing facing) {
  assert(_inFrame && "draw between BeginFrame and EndFrame");
  _list.AddSprite(texture, model, tint, facing);
}

void Renderer::DrawBlobShadow(glm::vec3 groundPoint, float radius, float opacity) {
  assert(_inFrame && "draw between BeginFrame and EndFrame");
  if (radius <= 0.0f || opacity <= 0.0f) return;
  // Lifted a little above the ground; the polygon offset in EndFrame does the rest.
  const glm::mat4 model = glm::scale(glm::translate(glm::mat4(1.0f), groundPoint + glm::vec3(0.0f, 0.01f, 0.0f)),
                                     glm::vec3(2.0f * radius, 1.0f, 2.0f * radius));
  _list.AddShadow(model, {0.10f, 0.06f, 0.03f, std::clamp(opacity, 0.0f, 1.0f)});
}

void Renderer::DrawParticles(const ParticleSimulation& particles) {
  for (const Particle& particle : particles.Particles()) {
    const float size = particle.CurrentSize();
    if (size <= 0.0f) continue;
    glm::mat4 model = glm::translate(glm::mat4(1.0f), particle.position);
    model = glm::rotate(model, particle.SpinAngle(), particle.spinAxis);
    model = glm::scale(model, glm::vec3(size));
    // Particles stay opaque: sorting hundreds of tiny cubes buys nothing at their size.
    DrawMesh(_particleCube, _particleMaterial, model, {glm::vec3(particle.color), 1.0f});
  }
}

void Renderer::DrawTrail(const Trail& trail) {
  assert(_inFrame && "draw between BeginFrame and EndFrame");
  const auto& points = trail.Points();
  if (points.size() < 2) return;
  _trailScratch.clear();
  glm::vec3 lastSide{1.0f, 0.0f, 0.0f};
  for (std::size_t i = 0; i < points.size(); ++i) {
    const glm::vec3 previous = points[i == 0 ? 0 : i - 1].position;
    const glm::vec3 next = points[std::min(i + 1, points.size() - 1)].position;
    const glm::vec3 tangent = next - previous;
    // The ribbon turns its face to the camera along its length.
    glm::vec3 side = glm::cross(tangent, _cameraPosition - points[i].position);
    if (glm::dot(side, side) > 1e-12f) {
      side = glm::normalize(side);
      lastSide = side;
    } else {
      side = lastSide;
    }
    const float halfWidth = 0.5f * trail.WidthAt(points[i].age);
    const glm::vec4 color = trail.ColorAt(points[i].age);
    _trailScratch.push_back({points[i].position - side * halfWidth, color});
    _trailScratch.push_back({points[i].position + side * halfWidth, color});
  }
  _list.AddTrailStrip(_trailScratch.data(), _trailScratch.size());
}

void Renderer::SetFrameUniforms(Shader& shader) {
  shader.Use();
  shader.Set("uViewProjection", _camera.projection * _camera.view);
  shader.Set("uCameraPosition", _cameraPosition);
  shader.Set("uFogColor", _fog.color);
  shader.Set("uFogRange", glm::vec2(_fog.start, _fog.end));
  shader.Set("uFogAmount", _fog.enabled ? 1.0f : 0.0f);
}

void Renderer::BindInstances(std::size_t firstInstance) {
  glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
  const auto base = firstInstance * sizeof(InstanceData);
  for (GLuint column = 0; column < 4; ++column) {
    glEnableVertexAttribArray(InstanceModelLocation + column);
    glVertexAttribPointer(InstanceModelLocation + column, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<const void*>(base + offsetof(InstanceData, model) + column * sizeof(glm::vec4)));
    glVertexAttribDivisor(InstanceModelLocation + column, 1);
  }
  glEnableVertexAttribArray(InstanceColorLocation);
  glVertexAttribPointer(InstanceColorLocation, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                        reinterpret_cast<const void*>(base + offsetof(InstanceData, color)));
  glVertexAttribDivisor(InstanceColorLocation, 1);
}

void Renderer::DrawMeshBatch(const std::shared_ptr<const Mesh>& mesh, const Material& material, std::size_t first,
                             std::size_t count) {
  if (count == 0) return;
  _litShader->Set("uMaterialColor", material.Color());
  _litShader->Set("uEmission", material.Kind() == ShaderKind::Unlit ? 1.0f
                                                                      : material.GetFloat(Material::EmissionProperty, 0.0f));
  _litShader->Set("uGround", material.Kind() == ShaderKind::Ground ? 1 : 0);
  _litShader->Set("uFogColor", glm::vec3(material.GetColor(Material::FogColorProperty).value_or(glm::vec4(_fog.color, 1.0f))));
  _litShader->Set("uFogAmount", _fog.enabled ? material.GetFloat(Material::FogAmountProperty, 1.0f) : 0.0f);
  const GpuCache::MeshBuffers& buffers = _cache->Get(mesh);
  BindInstances(first);
  glDrawElementsInstanced(GL_TRIANGLES, buffers.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
  ++_stats.drawCalls;
  _stats.instances += static_cast<int>(count);
  _stats.triangles += mesh->TriangleCount() * count;
}

void Renderer::DrawSpriteRun(const DrawList::SpriteRun& run, bool fadeInFog) {
  if (run.count == 0) return;
  _spriteShader->Set("uFacing", run.facing == SpriteFacing::Ground ? 0 : run.facing == SpriteFacing::Camera ? 1 : 2);
  _spriteShader->Set("uFogFades", fadeInFog ? 1 : 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, _cache->Get(run.texture));
  const GpuCache::MeshBuffers& buffers = _cache->Get(_quad);
  BindInstances(run.first);
  glDrawElementsInstanced(GL_TRIANGLES, buffers.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(run.count));
  ++_stats.drawCalls;
  _stats.instances += static_cast<int>(run.count);
  _stats.triangles += 2 * run.count;
}

void Renderer::Clear(glm::ivec2 viewportPixels) {
  glViewport(0, 0, viewportPixels.x, viewportPixels.y);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::EndFrame() {
  assert(_inFrame && "BeginFrame first");
  _inFrame = false;
  _stats = {};
  _list.Finish();

  // One upload for the whole frame; each draw points into its slice. The buffer only
  // grows, and is orphaned each frame so the driver need not wait for the last one.
  const std::vector<InstanceData>& instances = _list.Instances();
  glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
  _instanceCapacity = std::max(_instanceCapacity, instances.size());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_instanceCapacity * sizeof(InstanceData)), nullptr,
               GL_STREAM_DRAW);
  if (!instances.empty()) {
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances.size() * sizeof(InstanceData)),
                    instances.data());
  }

  Clear(_viewport);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);

  SetFrameUniforms(*_litShader);
  _litShader->Set("uLightDirection", glm::normalize(_light.direction));
  _litShader->Set("uLightColor", _light.color);
  _litShader->Set("uAmbient", _light.ambient);
  for (std::size_t index : _list.OpaqueOrder()) {
    const DrawList::MeshBatch& batch = _list.Opaque()[index];
    DrawMeshBatch(batch.mesh, *batch.material, batch.first, batch.instances.size());
  }

  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);

  if (_list.ShadowCount() > 0 || !_list.Decals().empty()) {
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    SetFrameUniforms(*_spriteShader);
    _spriteShader->Set("uTexture", 0);
    // Shadows fade out in the fog instead of taking its colour.
    DrawSpriteRun({_shadowTexture, SpriteFacing::Ground, _list.ShadowFirst(), _list.ShadowCount()}, true);
    for (const DrawList::SpriteRun& run : _list.Decals()) DrawSpriteRun(run, false);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
  }

  if (!_list.Blended().empty()) {
    SetFrameUniforms(*_litShader);
    for (const DrawList::BlendedMesh& item : _list.Blended()) DrawMeshBatch(item.mesh, *item.material, item.first, 1);
  }

  glDisable(GL_CULL_FACE);
  if (!_list.Billboards().empty()) {
    SetFrameUniforms(*_spriteShader);
    _spriteShader->Set("uTexture", 0);
    const glm::mat4 toWorld = glm::inverse(_camera.view);
    _spriteShader->Set("uCameraRight", glm::normalize(glm::vec3(toWorld[0])));
    _spriteShader->Set("uCameraUp", glm::normalize(glm::vec3(toWorld[1])));
    for (const DrawList::SpriteRun& run : _list.Billboards()) DrawSpriteRun(run, false);
  }

  if (!_list.Trails().empty()) {
    SetFrameUniforms(*_trailShader);
    glBindVertexArray(_trailArray);
    glBindBuffer(GL_ARRAY_BUFFER, _trailBuffer);
    const std::vector<TrailVertex>& vertices = _list.TrailVertices();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(TrailVertex)), vertices.data(),
                 GL_STREAM_DRAW);
    for (const DrawList::TrailStrip& strip : _list.Trails()) {
      glDrawArrays(GL_TRIANGLE_STRIP, strip.first, strip.count);
      ++_stats.drawCalls;
      _stats.triangles += static_cast<std::size_t>(strip.count - 2);
    }
  }

  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  _cache->Sweep();
  // A GL error here is the engine's own mistake; say so once rather than every frame.
  if (const GLenum error = glGetError(); error != GL_NO_ERROR && !_reportedGlError) {
    _reportedGlError = true;
    spdlog::error("render: OpenGL error 0x{:x} while drawing the world", static_cast<unsigned>(error));
  }
}

}  // namespace engine
