/*
 * Gathers a frame's meshes, groups, shadows, sprites and trails, then flattens them into arrays
 * that draws address by first index and count. Begin must come first, since it sets the camera
 * position that distances are measured from and empties last frame's lists. The Add calls then
 * file instances, with meshes and groups sharing one small cache of material looks. Finish comes
 * last: it sorts what was filed and writes the offsets, so those read earlier are out of date.
 */
#include "engine/render/DrawList.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <functional>

namespace engine {

namespace {

// Frames a merged mesh is kept after its last use: a group out of view for a moment
// (or a hat taken off and put back) finds its mesh still there.
constexpr std::uint64_t MergedPruneInterval = 600;

}  // namespace

float FogSettings::Factor(float distance, float amount) const {
  if (!enabled) return 0.0f;
  const float span = std::max(end - start, 1e-4f);
  return std::clamp((distance - start) / span, 0.0f, 1.0f) * amount;
}

Shading ShadingOf(const Material& material) {
  return material.Kind() == ShaderKind::Ground ? Shading::Ground : Shading::Lit;
}

// An unlit material gets emission 1 whatever its own emission property says. Without a fog colour
// property, fogColor keeps its default alpha of 0, which selects the scene's fog.
InstanceData InstanceOf(const Material& material, const glm::mat4& model, glm::vec4 tint) {
  InstanceData instance{model, material.Color() * tint};
  const float emission =
      material.Kind() == ShaderKind::Unlit ? 1.0f : material.GetFloat(Material::EmissionProperty, 0.0f);
  instance.surface = {emission, material.GetFloat(Material::FogAmountProperty, 1.0f), 0.0f, 0.0f};
  if (const auto fog = material.GetColor(Material::FogColorProperty)) instance.fogColor = {glm::vec3(*fog), 1.0f};
  return instance;
}

std::size_t DrawList::KeyHash::operator()(const Key& k) const noexcept {
  return std::hash<const void*>{}(k.mesh) ^ static_cast<std::size_t>(k.shading);
}

// The merged meshes are swept only on frames divisible by the interval. One last used on frame 1
// survives the sweep at 600 (599 frames old) and goes at 1200.
void DrawList::Begin(glm::vec3 cameraPosition) {
  _cameraPosition = cameraPosition;
  // Merged meshes no group has drawn for a while are let go, with the parts they hold.
  if (++_frame % MergedPruneInterval == 0)
    std::erase_if(_merged,
                  [this](const auto& entry) { return _frame - entry.second.lastFrame >= MergedPruneInterval; });
  // Resetting a slot also drops its hold on the material.
  for (LookEntry& entry : _looks) entry = {};  // materials may have changed since the last frame
  // Keep the batches that were drawn last frame (and their instance storage); drop the rest.
  const bool stale =
      std::any_of(_opaque.begin(), _opaque.end(), [](const MeshBatch& b) { return b.instances.empty(); });
  // An empty instance list is the sign that a batch went unused, so this must run before the lists
  // are cleared below. Erasing shifts the later batches, hence the index is rebuilt from scratch.
  if (stale) {
    std::erase_if(_opaque, [](const MeshBatch& b) { return b.instances.empty(); });
    _opaqueIndex.clear();
    for (std::size_t i = 0; i < _opaque.size(); ++i)
      _opaqueIndex.emplace(Key{_opaque[i].mesh.get(), _opaque[i].shading}, i);
  }
  // Clearing keeps the vectors' capacity. The batch's reach is left as it was; the first instance
  // added overwrites it.
  for (MeshBatch& batch : _opaque) {
    batch.instances.clear();
    batch.reaches.clear();
  }
  _blended.clear();
  _shadows.clear();
  _decals.clear();
  _billboards.clear();
  _trailVertices.clear();
  _trails.clear();
}

InstanceData DrawList::Look(const Material& material, const glm::mat4& model, glm::vec4 tint,
                            const std::shared_ptr<const Material>* holder) {
  // A frame draws a few materials many times over (the crowd's bodies, limbs and eyes in
  // turn): each one's properties are looked up once, by name, and kept by its address.
  const auto address = reinterpret_cast<std::uintptr_t>(&material);
  // The top 4 bits of the product pick one of 16 slots. Two materials that share a slot evict each
  // other, which costs a fresh read but never gives a wrong look, because the full address is
  // compared.
  LookEntry& entry = _looks[(address * 0x9E3779B97F4A7C15ull) >> (64 - LookSlotBits)];
  if (entry.material != &material) {
    entry.material = &material;
    entry.held = holder ? *holder : nullptr;
    // Read with an identity matrix and a white tint, so the cached look is neutral and each
    // instance's own model and tint can be applied to a copy.
    entry.look = InstanceOf(material, glm::mat4(1.0f), glm::vec4(1.0f));
  }
  InstanceData instance = entry.look;
  instance.model = model;
  instance.color *= tint;
  return instance;
}

// For example, a centre 10 units away, bounds of size (2, 2, 1) with diagonal 3, and a largest
// scale of 2 give 10 + 0.5 * 3 * 2 = 13.
float DrawList::Reach(const Mesh& mesh, const glm::mat4& model) const {
  // The farthest the mesh can reach from the camera: its centre's distance plus its
  // half-diagonal at the largest scale of the instance.
  const Bounds& b = mesh.Bounds();
  const glm::vec3 centre{model * glm::vec4(b.Center(), 1.0f)};
  const float scale =
      std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])), glm::length(glm::vec3(model[2]))});
  return glm::length(centre - _cameraPosition) + 0.5f * glm::length(b.Size()) * scale;
}

// The returned reference holds only until another batch is added, as that may move the vector's
// storage. `parts` is recorded only when the batch is created.
DrawList::MeshBatch& DrawList::OpaqueBatch(const std::shared_ptr<const Mesh>& mesh, Shading shading,
                                           std::size_t parts) {
  const Key key{mesh.get(), shading};
  auto it = _opaqueIndex.find(key);
  if (it == _opaqueIndex.end()) {
    it = _opaqueIndex.emplace(key, _opaque.size()).first;
    _opaque.push_back({mesh, shading, {}, {}, 0, 0.0f, parts});
  }
  return _opaque[it->second];
}

void DrawList::AddMesh(const std::shared_ptr<const Mesh>& mesh, const std::shared_ptr<const Material>& material,
                       const glm::mat4& model, glm::vec4 tint) {
  if (!mesh || !material || mesh->Indices().empty()) return;
  AddLooked(mesh, ShadingOf(*material), Look(*material, model, tint, &material));
}

void DrawList::AddLooked(const std::shared_ptr<const Mesh>& mesh, Shading shading, const InstanceData& instance) {
  const glm::mat4& model = instance.model;
  // This alpha is already material times tint, so either can make the mesh blended. Distance is
  // taken to the model's origin, and left squared because only the order matters.
  if (instance.color.a < 0.999f) {
    const glm::vec3 origin{model[3]};
    const glm::vec3 d = origin - _cameraPosition;
    _blended.push_back({mesh, shading, instance, glm::dot(d, d), 0});
    return;
  }
  MeshBatch& batch = OpaqueBatch(mesh, shading, 0);
  const float reach = Reach(*mesh, model);
  // Must come before the push: an empty list means the stored reach is left over from an earlier
  // frame and has to be replaced, not compared with.
  batch.reach = batch.instances.empty() ? reach : std::min(batch.reach, reach);
  batch.instances.push_back(instance);
  batch.reaches.push_back(reach);
}

// Multiplying between the steps makes the order count, so the same meshes in another order
// normally hash differently. The key comparison settles collisions.
std::size_t DrawList::PartsHash::operator()(const std::vector<const Mesh*>& meshes) const noexcept {
  std::size_t h = meshes.size();
  for (const Mesh* mesh : meshes) h = h * 1099511628211ull ^ std::hash<const void*>{}(mesh);
  return h;
}

// Merging happens only when the key is new; later calls just refresh lastFrame. The returned
// reference points into a map node, which stays put when other entries are added.
const std::shared_ptr<const Mesh>& DrawList::MergedMesh(const MeshPart* parts, std::size_t count) {
  _partsKey.clear();
  for (std::size_t i = 0; i < count; ++i) _partsKey.push_back(parts[i].mesh->get());
  auto it = _merged.find(_partsKey);
  if (it == _merged.end()) {
    Merged merged;
    for (std::size_t i = 0; i < count; ++i) merged.parts.push_back(*parts[i].mesh);
    merged.mesh = std::make_shared<const Mesh>(Mesh::Merge(_partsKey));
    it = _merged.emplace(_partsKey, std::move(merged)).first;
  }
  it->second.lastFrame = _frame;
  return it->second.mesh;
}

// The first pass looks up every part and decides whether the group can be merged; one unsuitable
// part sends the whole group down the separate path.
void DrawList::AddGroup(const MeshPart* parts, std::size_t count) {
  bool merge = count >= 2;
  _groupLooks.clear();
  for (std::size_t i = 0; i < count; ++i) {
    const MeshPart& part = parts[i];
    if (!part.mesh || !*part.mesh || !part.material || (*part.mesh)->Indices().empty()) {
      merge = false;  // nothing to draw of this part: drawn apart, it is skipped
      // A placeholder keeps _groupLooks[i] in step with parts[i] for the loop below.
      _groupLooks.emplace_back();
      continue;
    }
    _groupLooks.push_back(Look(*part.material, part.model, part.tint));
    merge = merge && _groupLooks.back().color.a >= 0.999f && ShadingOf(*part.material) == Shading::Lit;
  }
  if (!merge) {
    for (std::size_t i = 0; i < count; ++i)
      if (parts[i].mesh && *parts[i].mesh && parts[i].material && !(*parts[i].mesh)->Indices().empty())
        AddLooked(*parts[i].mesh, ShadingOf(*parts[i].material), _groupLooks[i]);
    return;
  }
  // The group counts as near as its nearest part, and gets one reach for its `count` instances:
  // three groups of 6 parts make 18 instances but 3 reaches.
  float reach = Reach(**parts[0].mesh, parts[0].model);
  for (std::size_t i = 1; i < count; ++i) reach = std::min(reach, Reach(**parts[i].mesh, parts[i].model));
  MeshBatch& batch = OpaqueBatch(MergedMesh(parts, count), Shading::Lit, count);
  batch.reach = batch.instances.empty() ? reach : std::min(batch.reach, reach);
  batch.instances.insert(batch.instances.end(), _groupLooks.begin(), _groupLooks.end());
  batch.reaches.push_back(reach);
}

// Sorts indices rather than the instances themselves. Reaches {9, 4, 7} give the order {1, 2, 0};
// with 2 parts per group, instances 2-3 come first, then 4-5, then 0-1.
void DrawList::SortNearFirst(MeshBatch& batch) {
  const auto& reaches = batch.reaches;
  if (std::is_sorted(reaches.begin(), reaches.end())) return;
  _order.resize(reaches.size());
  for (std::size_t i = 0; i < _order.size(); ++i) _order[i] = static_cast<std::uint32_t>(i);
  // Ties keep their submission order (std::sort, unlike stable_sort, needs no buffer).
  std::sort(_order.begin(), _order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return reaches[a] < reaches[b] || (reaches[a] == reaches[b] && a < b);
  });
  // A merged mesh's group moves with all its parts.
  const std::size_t stride = std::max<std::size_t>(batch.parts, 1);
  _sorted.clear();
  for (std::uint32_t i : _order) {
    const auto from = batch.instances.begin() + static_cast<std::ptrdiff_t>(i * stride);
    _sorted.insert(_sorted.end(), from, from + static_cast<std::ptrdiff_t>(stride));
  }
  std::copy(_sorted.begin(), _sorted.end(), batch.instances.begin());  // no swap: each keeps its storage
  // Sorted only now, because the comparison above reads the reaches by their old positions.
  std::sort(batch.reaches.begin(), batch.reaches.end());
}

void DrawList::AddShadow(const glm::mat4& model, glm::vec4 color) { _shadows.push_back({model, color}); }

void DrawList::AddSprite(const std::shared_ptr<const Texture>& texture, const glm::mat4& model, glm::vec4 tint,
                         SpriteFacing facing) {
  if (!texture) return;
  (facing == SpriteFacing::Camera ? _billboards : _decals).push_back({texture, facing, {model, tint}});
}

void DrawList::AddTrailStrip(const TrailVertex* vertices, std::size_t count) {
  if (count < 4) return;
  // Taken before the insert, so strips of 4 and then 6 vertices are recorded as {0, 4} and {4, 6}.
  const int first = static_cast<int>(_trailVertices.size());
  _trailVertices.insert(_trailVertices.end(), vertices, vertices + count);
  _trails.push_back({first, static_cast<int>(count)});
}

// Appends to the shared instance array, so a run's offsets depend on what was laid out before the
// call. Pictures A, A, B, A make three runs of 2, 1 and 1.
void DrawList::GroupSprites(const std::vector<SpriteItem>& items, std::vector<SpriteRun>& runs) {
  runs.clear();
  // Consecutive sprites of one picture and facing share a draw; order between runs is kept.
  for (const SpriteItem& item : items) {
    if (runs.empty() || runs.back().texture != item.texture || runs.back().facing != item.facing)
      runs.push_back({item.texture, item.facing, _instances.size(), 0});
    _instances.push_back(item.instance);
    ++runs.back().count;
  }
}

// The plain array is laid out as opaque batches, blended meshes, shadows, decals, then billboards.
void DrawList::Finish() {
  if (_blended.size() > 1)  // stable_sort takes a buffer from the heap
    std::stable_sort(_blended.begin(), _blended.end(),
                     [](const BlendedMesh& a, const BlendedMesh& b) { return a.distance2 > b.distance2; });
  _instances.clear();
  _groupParts.clear();
  _opaqueOrder.resize(_opaque.size());
  for (std::size_t i = 0; i < _opaque.size(); ++i) _opaqueOrder[i] = i;
  // Equal reaches fall back to the batch index, which keeps the order repeatable from frame to
  // frame.
  std::sort(_opaqueOrder.begin(), _opaqueOrder.end(), [this](std::size_t a, std::size_t b) {
    return _opaque[a].reach < _opaque[b].reach || (_opaque[a].reach == _opaque[b].reach && a < b);
  });
  for (std::size_t index : _opaqueOrder) {
    MeshBatch& batch = _opaque[index];
    SortNearFirst(batch);
    // Merged batches index a separate array, so a batch's `first` means nothing without knowing
    // whether its parts count is above 0.
    std::vector<InstanceData>& upload = batch.parts > 0 ? _groupParts : _instances;
    batch.first = upload.size();
    upload.insert(upload.end(), batch.instances.begin(), batch.instances.end());
  }
  for (BlendedMesh& item : _blended) {
    item.first = _instances.size();
    _instances.push_back(item.instance);
  }
  // Shadows sit in one unbroken stretch, so a single offset and the list's size describe them.
  _shadowFirst = _instances.size();
  _instances.insert(_instances.end(), _shadows.begin(), _shadows.end());
  GroupSprites(_decals, _decalRuns);
  GroupSprites(_billboards, _billboardRuns);
}

// Counts a merged group once per part, not once per drawn group.
std::size_t DrawList::OpaqueInstanceCount() const {
  std::size_t n = 0;
  for (const MeshBatch& batch : _opaque) n += batch.instances.size();
  return n;
}

}  // namespace engine
