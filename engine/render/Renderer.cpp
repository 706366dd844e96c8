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

// Per-instance attributes follow the mesh's three: a model matrix in four columns, a
// colour, the surface (emission, fog amount) and the material's own fog colour.
constexpr GLuint InstanceModelLocation = 3;
constexpr GLuint InstanceColorLocation = 7;
constexpr GLuint InstanceSurfaceLocation = 8;
constexpr GLuint InstanceFogColorLocation = 9;
// A software driver (llvmpipe) shades nothing until the frame is flushed, while its
// vertex work runs on the thread that draws: the world is handed over in pieces of
// about this many triangles, so its drawing threads shade one piece while this thread
// transforms the next, instead of waiting for the whole frame. A GPU driver takes a
// flush as a submission, a handful a frame.
constexpr std::size_t FlushTriangles = 16384;
// The texture unit the parts program reads the frame's parts from; the pictures use 0.
constexpr int PartsTextureUnit = 1;
// Texels of one part of a merged mesh, as the parts program reads them: the model
// matrix's first three rows (the fourth of a placement is always 0, 0, 0, 1), the
// colour with the emission, and the fog's colour and amount as they fall on the part.
// Every texel a vertex fetches costs llvmpipe for each vertex of the crowd.
constexpr std::size_t PartTexels = 5;

// Kinds of draw, bits of one word: llvmpipe builds a program of its own for each, and
// for each framebuffer format it draws into. A kind is a program with the blending and
// depth of its pass and, for a sprite, the format and filter of its picture; a kind's
// first bit plus the program's index (LitIndex, SpriteLook, whether the scene's fog).
namespace DrawKind {
constexpr std::uint32_t Opaque = 1u << 0;      // 4 lit programs
constexpr std::uint32_t Blended = 1u << 4;     // 4 lit programs
constexpr std::uint32_t Parts = 1u << 8;       // 2 parts programs
constexpr std::uint32_t Decal = 1u << 10;      // 5 sprite looks, on the ground
constexpr std::uint32_t Billboard = 1u << 15;  // 5 sprite looks, facing the camera
constexpr std::uint32_t Trail = 1u << 20;
constexpr std::uint32_t All = ~0u;
}  // namespace DrawKind

int LitIndex(bool flat, bool ground) { return (flat ? 2 : 0) + (ground ? 1 : 0); }
// A blob shadow (no picture) or a picture by its format and filter, which llvmpipe's
// program for reading it is made for.
int SpriteLook(const Texture* texture) {
  if (!texture) return 0;
  return 1 + (texture->GetFormat() == Texture::Format::WhiteAlpha ? 2 : 0) +
         (texture->GetFilter() == Texture::Filter::Nearest ? 1 : 0);
}
// The never-shown picture the kinds are built with: as small as can be, and like every
// smaller picture of a window not a power of two on a side, which llvmpipe's reading
// of a picture is made for too.
constexpr glm::ivec2 WarmSize{3, 3};

// Fog uniforms and the distance ramp, inserted into the sprite and trail fragment shaders and the
// lit vertex shader. With start 10 and end 30 the range is (10, 0.05), so a point 20 units away
// gets a factor of 0.5.
constexpr const char* FogGlsl = R"(
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;   // start (distance from the camera), 1 / (end - start)
uniform float uFogAmount; // 0 when fog is off
float FogFactor(float distance) { return clamp((distance - uFogRange.x) * uFogRange.y, 0.0, 1.0); }
)";

// The lit program in two forms. FLAT, for meshes whose triangles each have one normal
// at all three corners (the ground, the track, walls and boxes): the light is worked
// out per vertex, exact on a flat face, and so is the rim's dot(normal, toEye) before
// its division by the distance, which is affine across the face; the fragments keep a
// length, a division and a few sums. llvmpipe pays for every shaded pixel and these
// are most of them. The other form, for meshes with curved triangles (the rounding that
// gives the crowd its soft edges), normalises the normal per fragment. GROUND adds the sand's
// tone variation.
constexpr const char* LitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
#ifdef PARTS
// A merged mesh: each vertex's part (uv.x) finds its transform and look among the
// frame's parts, read as a buffer of 5 texels each (PartTexels), a group's parts side
// by side from uFirstPart on. The parts of a merged mesh are opaque.
layout(location = 2) in vec2 aUv;
uniform samplerBuffer uParts;
uniform int uFirstPart;
uniform int uPartCount;
#else
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iSurface;   // emission, fog amount
layout(location = 9) in vec4 iFogColor;  // a: 1 for the material's own fog colour
#endif
uniform mat4 uViewProjection;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
#ifdef FLAT
out vec3 vShade;    // lit colour before rim and fog
out float vFacing;  // dot(normal, toEye), toEye not normalised
#else
out vec3 vNormal;
flat out vec4 vBase;    // colour, emission
#endif
out vec3 vToEye;
// What is the same over the whole instance is not interpolated: llvmpipe sets up and
// interpolates every other input for every triangle and pixel. A merged mesh of parts
// that all take the scene's fog passes no fog or alpha: its fog is the frame's and its
// parts are opaque.
flat out float vRim;  // rim strength: none on what glows by itself
#if !(defined(PARTS) && defined(SCENE_FOG))
flat out vec4 vFog;  // colour, amount
flat out float vAlpha;
#endif
void main() {
#ifdef PARTS
  int at = (uFirstPart + gl_InstanceID * uPartCount + int(aUv.x)) * 5;
  mat4 model = transpose(mat4(texelFetch(uParts, at), texelFetch(uParts, at + 1), texelFetch(uParts, at + 2),
                              vec4(0.0, 0.0, 0.0, 1.0)));
  vec4 look = texelFetch(uParts, at + 3);  // colour, emission
  vec4 iColor = vec4(look.rgb, 1.0);
  vec4 iSurface = vec4(look.a, 0.0, 0.0, 0.0);
#else
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
#endif
  vec4 world = model * vec4(aPosition, 1.0);
  // For model = T*R*S the normal matrix R*S^-1 equals model * S^-2: no inverse per vertex.
  mat3 m = mat3(model);
  vec3 scale2 = max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-12));
  vToEye = uCameraPosition - world.xyz;
#ifdef FLAT
  vec3 n = normalize(m * (aNormal / scale2));
  float diffuse = max(dot(n, -uLightDirection), 0.0);
  // Tops catch more sky than undersides: a cheap hemisphere ambient keeps shapes readable.
  vec3 light = uAmbient * mix(0.7, 1.1, 0.5 + 0.5 * n.y) + uLightColor * diffuse;
  vShade = mix(iColor.rgb * light, iColor.rgb, iSurface.x);
  vFacing = dot(n, vToEye);
#else
  vNormal = m * (aNormal / scale2);
  vBase = vec4(iColor.rgb, iSurface.x);
#endif
  vRim = 0.18 * (1.0 - iSurface.x);
#if !(defined(PARTS) && defined(SCENE_FOG))
#if defined(PARTS)
  vFog = texelFetch(uParts, at + 4);
#else
  vFog = vec4(mix(uFogColor, iFogColor.rgb, iFogColor.a), iSurface.y * uFogAmount);
#endif
  vAlpha = iColor.a;
#endif
  gl_Position = uViewProjection * world;
}
)";

constexpr const char* LitFragment = R"(
#ifdef FLAT
in vec3 vShade;
in float vFacing;
#else
in vec3 vNormal;
flat in vec4 vBase;
uniform vec3 uLightDirection;
uniform vec3 uAmbient;
#endif
in vec3 vToEye;
flat in float vRim;
#if defined(PARTS) && defined(SCENE_FOG)
uniform vec3 uFogColor;
uniform float uFogAmount;
#else
flat in vec4 vFog;
flat in float vAlpha;
#endif
uniform vec3 uLightColor;
uniform vec2 uFogRange;  // start, 1 / (end - start)
out vec4 outColor;
#ifdef GROUND
uniform vec3 uCameraPosition;  // the ground point is the camera's less vToEye: one input fewer
// A value from 0 to 1 for each lattice point, from products and fractions alone: a hash
// by sin costs llvmpipe a polynomial for each of the eight a pixel takes, about a
// tenth of the world's drawing.
float Hash(vec2 p) {
  vec3 q = fract(p.xyx * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}
float Noise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(Hash(i), Hash(i + vec2(1, 0)), u.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), u.x), u.y);
}
#endif
void main() {
#if defined(PARTS) && defined(SCENE_FOG)
  // What the other programs take as inputs: the frame's fog, and the parts' alpha.
  vec4 vFog = vec4(uFogColor, uFogAmount);
  float vAlpha = 1.0;
#endif
  float distance = length(vToEye);
#ifdef FLAT
  vec3 color = vShade;
  float facing = vFacing;
#else
  vec3 n = normalize(vNormal);
  float diffuse = max(dot(n, -uLightDirection), 0.0);
  vec3 light = uAmbient * mix(0.7, 1.1, 0.5 + 0.5 * n.y) + uLightColor * diffuse;
  vec3 color = mix(vBase.rgb * light, vBase.rgb, vBase.a);
  float facing = dot(n, vToEye);
#endif
#ifdef GROUND
  vec2 ground = uCameraPosition.xz - vToEye.xz;
  color *= mix(0.93, 1.04, 0.65 * Noise(ground * 0.12) + 0.35 * Noise(ground * 0.7));
#endif
  // A faint rim where the surface turns away from the eye keeps silhouettes readable
  // against sand of a similar brightness.
  float away = 1.0 - clamp(facing / max(distance, 1e-4), 0.0, 1.0);
  color += (away * away * away * vRim) * uLightColor;
  float fog = clamp((distance - uFogRange.x) * uFogRange.y, 0.0, 1.0) * vFog.a;
  outColor = vec4(mix(color, vFog.rgb, fog), vAlpha);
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
flat out vec4 vColor;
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
flat in vec4 vColor;
uniform sampler2D uTexture;
out vec4 outColor;
// A pixel too faint to show leaves what is under it as it was. Blending by an alpha of
// 0 does that exactly, and unlike a discard it lets llvmpipe test the depth before the
// program runs, so the shadows and splashes behind the crowd are not shaded at all.
float Kept(float alpha) { return alpha < 0.004 ? 0.0 : alpha; }
)";

constexpr const char* SpriteFragmentBody = R"(
void main() {
  vec4 color = texture(uTexture, vUv) * vColor;
  color.rgb = mix(color.rgb, uFogColor, FogFactor(length(vWorld - uCameraPosition)) * uFogAmount);
  outColor = vec4(color.rgb, Kept(color.a));
}
)";

// Blob shadows: the soft disc of Texture::SoftDisc worked out from the quad's
// coordinate instead of read from its picture, since a filtered texture read costs
// llvmpipe more than the whole sum, on every pixel of every shadow under the crowd.
// They fade out in the fog instead of taking its colour.
constexpr const char* ShadowFragmentBody = R"(
void main() {
  float t = clamp((1.0 - length(vUv * 2.0 - 1.0)) / 0.8, 0.0, 1.0);
  vec4 color = vec4(vColor.rgb, vColor.a * t * t * (3.0 - 2.0 * t));
  color.a *= 1.0 - FogFactor(length(vWorld - uCameraPosition)) * uFogAmount;
  outColor = vec4(color.rgb, Kept(color.a));
}
)";

// Trail vertices are already in world space when DrawTrail queues them, so there is no model
// matrix and no instance data.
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

// Fog changes the colour and leaves the alpha, so a trail keeps the fade its own points give it.
constexpr const char* TrailFragmentBody = R"(
void main() {
  outColor = vec4(mix(vColor.rgb, uFogColor, FogFactor(length(vWorld - uCameraPosition)) * uFogAmount), vColor.a);
}
)";

// The smaller picture of the world stretched over the window without smoothing: a
// plain copy of the nearest texel through two triangles that make the window's
// rectangle, their corners numbered 0..5 with no vertex data. A shader this simple
// takes llvmpipe's fast path for screen rectangles; a blit, or a fetch addressed by
// the fragment's position, costs it about as much as shading the world again.
constexpr const char* ScaleUpVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  const vec2 corners[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));
  vUv = corners[gl_VertexID];
  gl_Position = vec4(vUv * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* ScaleUpFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uWorld;
out vec4 outColor;
void main() { outColor = texture(uWorld, vUv); }
)";

// GLSL wants #version ahead of other code, so the shared fog part goes after the head, which opens
// with it.
std::string Join(const char* head, const char* body) { return std::string(head) + FogGlsl + body; }

std::unique_ptr<Shader> LitShader(bool flat, bool ground, bool parts = false, bool sceneFog = false) {
  const std::string head = std::string("#version 330 core\n") + (flat ? "#define FLAT\n" : "") +
                           (ground ? "#define GROUND\n" : "") + (parts ? "#define PARTS\n" : "") +
                           (sceneFog ? "#define SCENE_FOG\n" : "");
  const std::string name = std::string(ground ? "ground" : "lit") + (flat ? " (flat)" : "") +
                           (parts ? " (parts)" : "") + (sceneFog ? " (scene fog)" : "");
  return std::make_unique<Shader>(name, head + FogGlsl + LitVertex, head + LitFragment);
}

}  // namespace

Renderer::Renderer(std::shared_ptr<GpuCache> cache) : _cache(cache ? std::move(cache) : std::make_shared<GpuCache>()) {
  for (bool flat : {false, true})
    for (bool ground : {false, true}) LitProgram(flat, ground) = LitShader(flat, ground);
  for (bool sceneFog : {false, true}) _partsShaders[sceneFog] = LitShader(false, false, true, sceneFog);
  _spriteShader = std::make_unique<Shader>("sprite", SpriteVertex, Join(SpriteFragmentHead, SpriteFragmentBody));
  _shadowShader = std::make_unique<Shader>("shadow", SpriteVertex, Join(SpriteFragmentHead, ShadowFragmentBody));
  _trailShader = std::make_unique<Shader>("trail", TrailVertexSource, Join(TrailFragmentHead, TrailFragmentBody));
  _scaleUpShader = std::make_unique<Shader>("scale up", ScaleUpVertex, ScaleUpFragment);
  glGenVertexArrays(1, &_emptyArray);
  glGenBuffers(1, &_instanceBuffer);
  glGenBuffers(1, &_partBuffer);
  glGenTextures(1, &_partTexture);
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
}

Renderer::~Renderer() {
  glDeleteTextures(1, &_partTexture);
  glDeleteBuffers(1, &_partBuffer);
  glDeleteBuffers(1, &_instanceBuffer);
  glDeleteBuffers(1, &_trailBuffer);
  glDeleteVertexArrays(1, &_trailArray);
  glDeleteVertexArrays(1, &_emptyArray);
  FreeTarget(_target);
}

void Renderer::BeginFrame(const CameraView& camera, glm::ivec2 viewportPixels) {
  assert(!_inFrame && "EndFrame before the next BeginFrame");
  _inFrame = true;
  _camera = camera;
  // The inverse of the view matrix takes camera space to world space, and its last column is the
  // camera's position.
  _cameraPosition = glm::vec3(glm::inverse(camera.view)[3]);
  _viewport = viewportPixels;
  _list.Begin(_cameraPosition);
}

void Renderer::DrawMesh(const std::shared_ptr<const Mesh>& mesh, const std::shared_ptr<const Material>& material,
                        const glm::mat4& model, glm::vec4 tint) {
  assert(_inFrame && "draw between BeginFrame and EndFrame");
  _list.AddMesh(mesh, material, model, tint);
}

void Renderer::DrawGroup(const DrawList::MeshPart* parts, std::size_t count) {
  assert(_inFrame && "draw between BeginFrame and EndFrame");
  _list.AddGroup(parts, count);
}

void Renderer::DrawSprite(const std::shared_ptr<const Texture>& texture, const glm::mat4& model, glm::vec4 tint,
                          SpriteFacing facing) {
  assert(_inFrame && "draw between BeginFrame and EndFrame");
  _list.AddSprite(texture, model, tint, facing);
}

// Queues a dark, slightly warm disc on the ground. The quad has edge 1, hence the scale of twice
// the radius. A shadow without size or opacity is left out, and opacity above 1 counts as 1.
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
    // A scale of zero would draw nothing and leave the matrix without usable normals.
    if (size <= 0.0f) continue;
    glm::mat4 model = glm::translate(glm::mat4(1.0f), particle.position);
    // Scale applies first, then the spin, then the move, so the cube turns about its own centre.
    model = glm::rotate(model, particle.SpinAngle(), particle.spinAxis);
    model = glm::scale(model, glm::vec3(size));
    // Particles stay opaque: sorting hundreds of tiny cubes buys nothing at their size.
    DrawMesh(_particleCube, _particleMaterial, model, {glm::vec3(particle.color), 1.0f});
  }
}

// Builds a ribbon with two vertices per point, one on either side, so 5 points become 10 vertices
// and 8 triangles. It is shaped for the camera given to BeginFrame, and has to be rebuilt each
// time the trail is drawn.
void Renderer::DrawTrail(const Trail& trail) {
  assert(_inFrame && "draw between BeginFrame and EndFrame");
  const auto& points = trail.Points();
  // A single point has no direction to stretch a ribbon along.
  if (points.size() < 2) return;
  _trailScratch.clear();
  glm::vec3 lastSide{1.0f, 0.0f, 0.0f};
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Inner points take their direction from both neighbours, which smooths the bends; the first
    // and last point use the one neighbour they have.
    const glm::vec3 previous = points[i == 0 ? 0 : i - 1].position;
    const glm::vec3 next = points[std::min(i + 1, points.size() - 1)].position;
    const glm::vec3 tangent = next - previous;
    // The ribbon turns its face to the camera along its length.
    glm::vec3 side = glm::cross(tangent, _cameraPosition - points[i].position);
    // The cross product vanishes when neighbouring points coincide or the trail runs straight at
    // the camera. Normalising it would give NaN, so the ribbon keeps the side of the point before,
    // or +X at the start.
    if (glm::dot(side, side) > 1e-12f) {
      side = glm::normalize(side);
      lastSide = side;
    } else {
      side = lastSide;
    }
    const float halfWidth = 0.5f * trail.WidthAt(points[i].age);
    const glm::vec4 color = trail.ColorAt(points[i].age);
    // The two sides must be added in this same order at each point, or the strip would cross over
    // itself.
    _trailScratch.push_back({points[i].position - side * halfWidth, color});
    _trailScratch.push_back({points[i].position + side * halfWidth, color});
  }
  _list.AddTrailStrip(_trailScratch.data(), _trailScratch.size());
}

void Renderer::Use(Shader& shader) {
  if (_current == &shader) return;
  _current = &shader;
  shader.Use();
  // What every draw of the frame shares is set once per frame and program.
  if (shader.FrameStamp() == _frameNumber) return;
  shader.SetFrameStamp(_frameNumber);
  shader.Set("uViewProjection", _camera.projection * _camera.view);
  shader.Set("uCameraPosition", _cameraPosition);
  shader.Set("uFogColor", _fog.color);
  shader.Set("uFogRange", glm::vec2(_fog.start, 1.0f / std::max(_fog.end - _fog.start, 1e-4f)));
  shader.Set("uFogAmount", _fog.enabled ? 1.0f : 0.0f);
  if (&shader == _partsShaders[0].get() || &shader == _partsShaders[1].get()) shader.Set("uParts", PartsTextureUnit);
  const bool sprite = &shader == _spriteShader.get() || &shader == _shadowShader.get();
  if (!sprite && &shader != _trailShader.get()) {
    shader.Set("uLightDirection", glm::normalize(_light.direction));
    shader.Set("uLightColor", _light.color);
    shader.Set("uAmbient", _light.ambient);
  } else if (sprite) {
    if (&shader == _spriteShader.get()) shader.Set("uTexture", 0);
    const glm::mat4 toWorld = glm::inverse(_camera.view);
    shader.Set("uCameraRight", glm::normalize(glm::vec3(toWorld[0])));
    shader.Set("uCameraUp", glm::normalize(glm::vec3(toWorld[1])));
  }
}

// GL 3.3 draws cannot start at a chosen instance, so the attribute pointers are moved to the slice
// instead. The pointers are stored in the vertex array that is bound, so the mesh's array has to
// be current first; both callers fetch the buffers from the cache before calling this.
void Renderer::BindInstances(std::size_t firstInstance) {
  // Every draw points the instance attributes at its slice of the frame's one upload.
  glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
  const auto base = firstInstance * sizeof(InstanceData);
  auto point = [&](GLuint location, std::size_t offset) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<const void*>(base + offset));
    // A divisor of 1 steps the attribute once per instance instead of once per vertex.
    glVertexAttribDivisor(location, 1);
  };
  for (GLuint column = 0; column < 4; ++column)
    point(InstanceModelLocation + column, offsetof(InstanceData, model) + column * sizeof(glm::vec4));
  point(InstanceColorLocation, offsetof(InstanceData, color));
  point(InstanceSurfaceLocation, offsetof(InstanceData, surface));
  point(InstanceFogColorLocation, offsetof(InstanceData, fogColor));
  ++_stats.stateChanges;
}

void Renderer::DrawMeshBatch(const std::shared_ptr<const Mesh>& mesh, Shading shading, std::size_t first,
                             std::size_t count, std::uint32_t pass) {
  if (count == 0) return;
  // A mesh of flat triangles only (boxes, planes: most of the pixels) takes the cheaper
  // program; one with curved triangles is drawn whole by the curved one, which is exact
  // on its flat faces too. llvmpipe transforms and sets up every instance of every
  // draw on its own, so two draws of one rounded mesh cost it twice per instance.
  const bool flat = mesh->FlatIndexCount() == mesh->Indices().size();
  const bool ground = shading == Shading::Ground;
  if (!Wanted(pass << LitIndex(flat, ground))) return;
  const GpuCache::MeshBuffers& buffers = _cache->Get(mesh);
  ++_stats.stateChanges;  // the mesh's vertex array
  BindInstances(first);
  Use(*LitProgram(flat, ground));
  glDrawElementsInstanced(GL_TRIANGLES, buffers.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
  ++_stats.drawCalls;
  _stats.instances += static_cast<int>(count);
  _stats.triangles += mesh->TriangleCount() * count;
  FlushWhenFull();
}

void Renderer::DrawMergedBatch(const DrawList::MeshBatch& batch) {
  const std::size_t groups = batch.DrawnCount();
  if (groups == 0) return;
  // The parts program reads the frame's parts as a buffer texture and needs no
  // instance attributes: the merged mesh's vertex array has none.
  const GpuCache::MeshBuffers& buffers = _cache->Get(batch.mesh);
  ++_stats.stateChanges;
  // Parts that all take the scene's fog in full (a crowd's, as a rule) leave their
  // fog texel unread.
  const bool sceneFog = std::all_of(batch.instances.begin(), batch.instances.end(), [](const InstanceData& part) {
    return part.fogColor.a <= 0.5f && part.surface.y == 1.0f;
  });
  if (!Wanted(DrawKind::Parts << (sceneFog ? 1 : 0))) return;
  Shader& shader = *_partsShaders[sceneFog];
  Use(shader);
  shader.Set("uPartCount", static_cast<int>(batch.parts));
  // A large crowd is drawn in pieces a flush apart; the groups keep their order.
  const std::size_t triangles = std::max<std::size_t>(batch.mesh->TriangleCount(), 1);
  const std::size_t piece = std::max<std::size_t>(FlushTriangles / triangles, 1);
  for (std::size_t at = 0; at < groups; at += piece) {
    const std::size_t count = std::min(piece, groups - at);
    shader.Set("uFirstPart", static_cast<int>(batch.first + at * batch.parts));
    glDrawElementsInstanced(GL_TRIANGLES, buffers.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    ++_stats.drawCalls;
    _stats.triangles += triangles * count;
    FlushWhenFull();
  }
  _stats.instances += static_cast<int>(groups);
}

void Renderer::FlushWhenFull() {
  if (_stats.triangles - _flushedTriangles < FlushTriangles) return;
  glFlush();
  _flushedTriangles = _stats.triangles;
}

void Renderer::UploadParts() {
  // What the parts program would work out the same for every vertex of a part is
  // worked out here once: the scene's fog or the material's own.
  const std::vector<InstanceData>& parts = _list.GroupParts();
  const float fogOn = _fog.enabled ? 1.0f : 0.0f;
  _partTexels.resize(parts.size() * PartTexels);
  glm::vec4* texel = _partTexels.data();
  for (const InstanceData& part : parts) {
    const glm::mat4 rows = glm::transpose(part.model);
    texel[0] = rows[0];
    texel[1] = rows[1];
    texel[2] = rows[2];
    texel[3] = {glm::vec3(part.color), part.surface.x};
    texel[4] = {part.fogColor.a > 0.5f ? glm::vec3(part.fogColor) : _fog.color, part.surface.y * fogOn};
    texel += PartTexels;
  }
  if (_partTexels.empty()) return;
  StreamVertices(_partBuffer, _partCapacity, _partTexels.data(), _partTexels.size() * sizeof(glm::vec4));
  if (_partTextureCapacity != _partCapacity) {
    // The parts program sees the upload as a buffer texture, as large as its storage.
    _partTextureCapacity = _partCapacity;
    glActiveTexture(GL_TEXTURE0 + PartsTextureUnit);
    glBindTexture(GL_TEXTURE_BUFFER, _partTexture);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, _partBuffer);
    glActiveTexture(GL_TEXTURE0);
  }
}

void Renderer::DrawSpriteRun(const DrawList::SpriteRun& run, std::uint32_t pass) {
  if (run.count == 0 || !Wanted(pass << SpriteLook(run.texture.get()))) return;
  // A run without a picture is of blob shadows.
  Shader& shader = run.texture ? *_spriteShader : *_shadowShader;
  Use(shader);
  shader.Set("uFacing", run.facing == SpriteFacing::Ground ? 0 : run.facing == SpriteFacing::Camera ? 1 : 2);
  if (run.texture) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _cache->Get(run.texture));
    ++_stats.stateChanges;  // the picture
  }
  const GpuCache::MeshBuffers& buffers = _cache->Get(_quad);
  ++_stats.stateChanges;  // the quad's vertex array
  BindInstances(run.first);
  glDrawElementsInstanced(GL_TRIANGLES, buffers.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(run.count));
  ++_stats.drawCalls;
  _stats.instances += static_cast<int>(run.count);
  _stats.triangles += 2 * run.count;
}

void Renderer::Clear(glm::ivec2 viewportPixels) {
  // A frame with nothing to look through (the loading screen's) has time to spare for
  // the scale-up's program, but for the very first, which the player waits for at start.
  if (_warmAhead && !_scaleUpWarm && _framesWithoutWorld++ > 0) WarmScaleUp();
  ClearBound(viewportPixels);
}

void Renderer::ClearBound(glm::ivec2 viewportPixels) {
  glViewport(0, 0, viewportPixels.x, viewportPixels.y);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::SetResolutionScale(float scale) { _resolutionScale = std::clamp(scale, MinResolutionScale, 1.0f); }

// The size the world is drawn at. At scale 0.5 a window of 1281 x 720 gives 641 x 360. At full
// scale it returns the viewport itself, so the comparison in EndFrame sees no scaling.
glm::ivec2 Renderer::InternalSize(glm::ivec2 viewport) const {
  if (_resolutionScale >= 1.0f) return viewport;
  // Rounded up, so the share of the pixels never falls under the scale asked for.
  return glm::min(glm::ivec2(glm::ceil(glm::vec2(viewport) * _resolutionScale)), viewport);
}

void Renderer::MakeTarget(Target& target, glm::ivec2 size) {
  target.size = size;
  glGenFramebuffers(1, &target.framebuffer);
  glGenTextures(1, &target.color);
  glGenRenderbuffers(1, &target.depth);
  glBindTexture(GL_TEXTURE_2D, target.color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth);
}

void Renderer::FreeTarget(Target& target) {
  if (target.framebuffer == 0) return;
  glDeleteFramebuffers(1, &target.framebuffer);
  glDeleteTextures(1, &target.color);
  glDeleteRenderbuffers(1, &target.depth);
  target = {};
}

void Renderer::BindTarget(glm::ivec2 size) {
  if (_target.framebuffer == 0 || _target.size != size) {
    FreeTarget(_target);
    MakeTarget(_target, size);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, _target.framebuffer);
  ++_stats.stateChanges;
}

void Renderer::ScaleUp(const Target& from, glm::ivec2 viewport) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, viewport.x, viewport.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  _current = _scaleUpShader.get();
  _scaleUpShader->Use();
  _scaleUpShader->Set("uWorld", 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, from.color);
  glBindVertexArray(_emptyArray);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  _stats.stateChanges += 9;
  ++_stats.drawCalls;
}

bool Renderer::Wanted(std::uint32_t kind) {
  if ((_drawKinds & kind) == 0) return false;
  _drawnKinds |= kind;
  return true;
}

void Renderer::WarmScaleUp() {
  // Into one pixel of the window, which the frame's clear then covers.
  const RenderStats stats = _stats;
  const std::size_t flushed = _flushedTriangles;
  const std::uint64_t calls = ShaderCalls();
  Target warm;
  MakeTarget(warm, WarmSize);
  ScaleUp(warm, {1, 1});
  FreeTarget(warm);
  _stats = stats;
  _flushedTriangles = flushed;
  _warmShaderCalls += ShaderCalls() - calls;
  _scaleUpWarm = true;
}

void Renderer::Warm(std::uint32_t kinds, bool window) {
  const RenderStats stats = _stats;
  const std::size_t flushed = _flushedTriangles;
  const std::uint64_t calls = ShaderCalls();
  Target warm;
  if (window) {
    // The smaller picture's world is drawn; the scale-up, next, covers every pixel of the window.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    DrawWorld({1, 1}, kinds);
    _builtWindow |= kinds;
  } else {
    // After the window's world, into a picture of its own: the window keeps its pixels.
    MakeTarget(warm, WarmSize);
    DrawWorld(WarmSize, kinds);
    FreeTarget(warm);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, _viewport.x, _viewport.y);
    _builtSmaller |= kinds;
  }
  _stats = stats;
  _flushedTriangles = flushed;
  _warmShaderCalls += ShaderCalls() - calls;
}

void Renderer::DrawWorld(glm::ivec2 size, std::uint32_t kinds) {
  _drawKinds = kinds;
  ClearBound(size);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);
  _stats.stateChanges += 11;  // the clear and the opaque pass's switches

  bool partsBound = false;
  for (std::size_t index : _list.OpaqueOrder()) {
    const DrawList::MeshBatch& batch = _list.Opaque()[index];
    if (batch.parts == 0) {
      DrawMeshBatch(batch.mesh, batch.shading, batch.first, batch.instances.size(), DrawKind::Opaque);
      continue;
    }
    if (!partsBound) {
      // Bound for every frame: the interface may use the unit in between.
      partsBound = true;
      glActiveTexture(GL_TEXTURE0 + PartsTextureUnit);
      glBindTexture(GL_TEXTURE_BUFFER, _partTexture);
      glActiveTexture(GL_TEXTURE0);
      ++_stats.stateChanges;
    }
    DrawMergedBatch(batch);
  }
  // The opaque pass is most of the world's pixels: they are shaded while the rest of
  // the world and the interface are laid out and sent.
  glFlush();
  _flushedTriangles = _stats.triangles;

  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  _stats.stateChanges += 3;

  if (_list.ShadowCount() > 0 || !_list.Decals().empty()) {
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    DrawSpriteRun({nullptr, SpriteFacing::Ground, _list.ShadowFirst(), _list.ShadowCount()}, DrawKind::Decal);
    for (const DrawList::SpriteRun& run : _list.Decals()) DrawSpriteRun(run, DrawKind::Decal);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
    _stats.stateChanges += 5;
  }

  for (const DrawList::BlendedMesh& item : _list.Blended())
    DrawMeshBatch(item.mesh, item.shading, item.first, 1, DrawKind::Blended);

  glDisable(GL_CULL_FACE);
  ++_stats.stateChanges;
  for (const DrawList::SpriteRun& run : _list.Billboards()) DrawSpriteRun(run, DrawKind::Billboard);

  if (!_list.Trails().empty() && Wanted(DrawKind::Trail)) {
    Use(*_trailShader);
    glBindVertexArray(_trailArray);
    const std::vector<TrailVertex>& vertices = _list.TrailVertices();
    StreamVertices(_trailBuffer, _trailCapacity, vertices.data(), vertices.size() * sizeof(TrailVertex));
    ++_stats.stateChanges;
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
  _stats.stateChanges += 4;
}

void Renderer::EndFrame() {
  assert(_inFrame && "BeginFrame first");
  _inFrame = false;
  _stats = {};
  _flushedTriangles = 0;
  ++_frameNumber;
  _current = nullptr;
  _list.Finish();
  const std::uint64_t shaderCalls = ShaderCalls();
  _warmShaderCalls = 0;

  // One upload for the whole frame; each draw points into its slice.
  const std::vector<InstanceData>& instances = _list.Instances();
  StreamVertices(_instanceBuffer, _instanceCapacity, instances.data(), instances.size() * sizeof(InstanceData));
  UploadParts();

  const glm::ivec2 internal = InternalSize(_viewport);
  const bool scaled = internal != _viewport;
  if (_warmAhead && !scaled && !_scaleUpWarm) WarmScaleUp();  // before the window's clear covers its pixel
  if (scaled) BindTarget(internal);
  _stats.resolution = internal;
  _drawnKinds = 0;
  DrawWorld(internal, DrawKind::All);
  if (scaled) {
    _builtSmaller |= _drawnKinds;
    if (_warmAhead && (_drawnKinds & ~_builtWindow) != 0) Warm(_drawnKinds & ~_builtWindow, true);
    _scaleUpWarm = true;
    // Scaled up without smoothing, so edges stay crisp; the interface then draws at full size.
    ScaleUp(_target, _viewport);
  } else {
    if (_target.framebuffer != 0) FreeTarget(_target);  // back at full size: the smaller frame's memory goes
    _builtWindow |= _drawnKinds;
    if (_warmAhead && (_drawnKinds & ~_builtSmaller) != 0) Warm(_drawnKinds & ~_builtSmaller, false);
  }
  // The never-shown pictures' calls are not the frame's.
  _stats.stateChanges += static_cast<int>(ShaderCalls() - shaderCalls - _warmShaderCalls);
  _cache->Sweep();
  // A GL error here is the engine's own mistake; say so once rather than every frame.
  if (const GLenum error = glGetError(); error != GL_NO_ERROR && !_reportedGlError) {
    _reportedGlError = true;
    spdlog::error("render: OpenGL error 0x{:x} while drawing the world", static_cast<unsigned>(error));
  }
}

std::uint64_t Renderer::ShaderCalls() const {
  std::uint64_t calls = _spriteShader->StateCalls() + _shadowShader->StateCalls() + _trailShader->StateCalls() +
                        _scaleUpShader->StateCalls();
  for (const auto& shader : _partsShaders) calls += shader->StateCalls();
  for (const auto& shader : _litShaders) calls += shader->StateCalls();
  return calls;
}

}  // namespace engine
