/*
 * Tests how a frame's meshes, groups and sprites are gathered into instanced batches and put in
 * drawing order, how primitive shapes share meshes, and how fog grows with distance. A draw list
 * is used in a fixed cycle: Begin with the camera's position, add things, Finish, and then read
 * the batches and the instance array. Batches carry over from one frame to the next, so some tests
 * run several cycles on one list. The shape and fog tests stand apart and need no list.
 */
#include "engine/render/DrawList.h"
#include "engine/render/PrimitiveCache.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>
#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/vector_relational.hpp>

#include <array>
#include <memory>
#include <vector>

namespace engine {
namespace {

// Only moves, without turning or scaling, so column 3 of the matrix is p; the tests read positions
// back from model[3].
glm::mat4 At(glm::vec3 p) { return glm::translate(glm::mat4(1.0f), p); }

class DrawListBatching : public testing::Test {
 protected:
  std::shared_ptr<const Mesh> box = std::make_shared<const Mesh>(Mesh::Box());
  std::shared_ptr<const Mesh> ball = std::make_shared<const Mesh>(Mesh::Sphere());
  std::shared_ptr<Material> teal = std::make_shared<Material>(ShaderKind::Lit, glm::vec4(0.1f, 0.6f, 0.6f, 1.0f));
  std::shared_ptr<Material> white = std::make_shared<Material>();
  DrawList list;
};

// Five meshes make three batches: the lit box at x = 1, 3 and 4, the ball, and the ground-shaded
// box. Lit and unlit materials share a batch because the difference travels with each instance in
// surface.x, 0 or 1, while ground shading needs a batch of its own.
TEST_F(DrawListBatching, OneMeshIsOneBatchWhateverItsMaterialsAndEachInstanceCarriesItsOwn) {
  auto glow = std::make_shared<Material>(ShaderKind::Unlit, glm::vec4(1.0f, 0.9f, 0.4f, 1.0f));
  auto sand = std::make_shared<Material>(ShaderKind::Ground, glm::vec4(0.9f, 0.8f, 0.6f, 1.0f));
  sand->SetColor(Material::FogColorProperty, {0.2f, 0.3f, 0.4f, 1.0f});
  sand->SetFloat(Material::FogAmountProperty, 0.5f);
  list.Begin({0, 0, 0});
  list.AddMesh(box, teal, At({1, 0, 0}));
  list.AddMesh(ball, teal, At({2, 0, 0}));
  list.AddMesh(box, glow, At({3, 0, 0}));
  list.AddMesh(box, teal, At({4, 0, 0}), {0.5f, 0.5f, 0.5f, 1.0f});
  list.AddMesh(box, sand, At({5, 0, 0}));
  list.Finish();
  ASSERT_EQ(list.Opaque().size(), 3u) << "box, ball, and the box with the ground's shading";
  const auto& boxes = list.Opaque()[0];
  EXPECT_EQ(boxes.mesh, box);
  EXPECT_EQ(boxes.shading, Shading::Lit);
  ASSERT_EQ(boxes.instances.size(), 3u);
  EXPECT_EQ(boxes.instances[0].color, teal->Color());
  EXPECT_EQ(boxes.instances[0].surface.x, 0.0f);
  EXPECT_EQ(boxes.instances[1].surface.x, 1.0f) << "unlit glows fully";
  // An alpha of 0 marks an instance that has no fog colour of its own; the sand's colour below
  // carries alpha 1.
  EXPECT_EQ(boxes.instances[1].fogColor.a, 0.0f) << "the scene's fog";
  // Material colour and tint are multiplied per channel: (0.1, 0.6, 0.6) at half tint gives (0.05,
  // 0.3, 0.3), with alpha still 1.
  EXPECT_EQ(boxes.instances[2].color, teal->Color() * glm::vec4(0.5f, 0.5f, 0.5f, 1.0f)) << "the tint rides along";
  const auto& ground = list.Opaque()[2];
  EXPECT_EQ(ground.shading, Shading::Ground);
  EXPECT_EQ(ground.instances[0].fogColor, glm::vec4(0.2f, 0.3f, 0.4f, 1.0f)) << "its own fog colour";
  // The material's fog amount travels in surface.y.
  EXPECT_EQ(ground.instances[0].surface.y, 0.5f);
  // The upload holds each batch's instances contiguously at its `first`.
  for (const auto& batch : list.Opaque())
    for (std::size_t i = 0; i < batch.instances.size(); ++i)
      EXPECT_EQ(list.Instances()[batch.first + i].model, batch.instances[i].model);
  EXPECT_EQ(list.OpaqueInstanceCount(), 5u);
}

// The meshes are added out of order on purpose of the check: planes at 60 and 20, boxes at 9, 2
// and 5. The order of adding can therefore not pass for the sorted one, either between the two
// batches or inside them.
TEST_F(DrawListBatching, OpaqueDrawsNearFirstAcrossAndInsideBatches) {
  auto plane = std::make_shared<const Mesh>(Mesh::Plane({1.0f, 1.0f}));
  list.Begin({0, 0, 0});
  list.AddMesh(plane, teal, glm::scale(At({0, 0, 60}), {100.0f, 1.0f, 100.0f}));  // the ground, reaching far
  list.AddMesh(box, teal, At({0, 0, 9}));
  list.AddMesh(box, teal, At({0, 0, 2}));
  list.AddMesh(plane, teal, glm::scale(At({0, 0, 20}), {4.0f, 1.0f, 30.0f}));  // the track on it
  list.AddMesh(box, teal, At({0, 0, 5}));
  list.Finish();
  // Opaque() keeps the batches in the order they were first seen, and OpaqueOrder() holds indices
  // into it in drawing order. Here the planes' batch comes first in the one and second in the
  // other.
  ASSERT_EQ(list.OpaqueOrder().size(), 2u);
  const auto& first = list.Opaque()[list.OpaqueOrder()[0]];
  const auto& second = list.Opaque()[list.OpaqueOrder()[1]];
  EXPECT_EQ(first.mesh, box);
  EXPECT_FLOAT_EQ(first.instances[0].model[3].z, 2.0f);
  EXPECT_FLOAT_EQ(first.instances[1].model[3].z, 5.0f);
  EXPECT_FLOAT_EQ(first.instances[2].model[3].z, 9.0f);
  EXPECT_FLOAT_EQ(second.instances[0].model[3].z, 20.0f) << "the track before the ground under it";
  // The field first is the batch's offset into Instances(), so the nearer batch must have the
  // smaller one.
  EXPECT_LT(first.first, second.first) << "the upload follows the drawing order";
  EXPECT_FLOAT_EQ(list.Instances()[first.first].model[3].z, 2.0f);
}

// Blending mixes with what is already drawn, so farther surfaces have to come first. Each blended
// mesh is kept as a single instance, because the depth order may alternate between meshes.
TEST_F(DrawListBatching, BlendedMeshesSortFarToNearAfterTheOpaqueOnes) {
  auto glass = std::make_shared<Material>(ShaderKind::Lit, glm::vec4(1, 1, 1, 0.5f));
  list.Begin({0, 0, 0});
  list.AddMesh(box, glass, At({0, 0, 2}));
  list.AddMesh(box, teal, At({0, 0, 9}), {1, 1, 1, 0.3f});  // a see-through tint blends too
  list.AddMesh(box, glass, At({0, 0, 5}));
  list.AddMesh(box, teal, At({0, 0, 1}));
  list.Finish();
  ASSERT_EQ(list.Opaque().size(), 1u);
  ASSERT_EQ(list.Blended().size(), 3u);
  EXPECT_FLOAT_EQ(list.Blended()[0].instance.model[3].z, 9.0f);
  EXPECT_FLOAT_EQ(list.Blended()[1].instance.model[3].z, 5.0f);
  EXPECT_FLOAT_EQ(list.Blended()[2].instance.model[3].z, 2.0f);
  // The one opaque box takes slot 0 of the upload, so the blended instances can start at 1 at the
  // earliest.
  EXPECT_GE(list.Blended()[0].first, 1u) << "after the opaque instances in the upload";
}

TEST_F(DrawListBatching, BatchesOutliveAFrameOnlyWhileDrawn) {
  std::weak_ptr<const Mesh> watch = ball;
  list.Begin({});
  list.AddMesh(box, teal, At({}));
  list.AddMesh(ball, teal, At({}));
  list.Finish();
  // Gives up the test's own reference, so from here on the weak pointer tells whether the list
  // still holds the mesh.
  ball.reset();
  list.Begin({});  // the ball's batch stays one frame, empty
  list.AddMesh(box, teal, At({}));
  list.Finish();
  EXPECT_FALSE(watch.expired());
  list.Begin({});  // not drawn last frame: let go, so the mesh can be freed
  list.Finish();
  EXPECT_TRUE(watch.expired());
  // The box was drawn in the second frame, so its batch lives through the third, though nothing
  // was added to it.
  ASSERT_EQ(list.Opaque().size(), 1u);
  EXPECT_TRUE(list.Opaque()[0].instances.empty());
}

// A character of a body, a head and an eye, standing `z` units from the camera.
std::vector<DrawList::MeshPart> Character(const std::shared_ptr<const Mesh>& body,
                                          const std::shared_ptr<const Mesh>& head, const Material& skin,
                                          const Material& eye, float z, glm::vec4 tint = glm::vec4(1.0f)) {
  // The parts store the addresses of the arguments, so the meshes and materials passed in must
  // outlive the returned vector. The eye reuses the head's mesh, shifted by 0.4 along z, and is
  // given no tint.
  return {
      {&body, &skin, At({0, 1, z}), tint}, {&head, &skin, At({0, 2, z}), tint}, {&head, &eye, At({0, 2, z + 0.4f})}};
}

TEST_F(DrawListBatching, GroupsOfTheSameMeshesShareOneMergedMeshAndLayTheirPartsSideBySideNearFirst) {
  auto eye = std::make_shared<Material>(ShaderKind::Unlit, glm::vec4(0.1f, 0.1f, 0.1f, 1.0f));
  list.Begin({0, 0, 0});
  list.AddMesh(box, teal, At({0, 0, 1}));  // a plain box beside the groups keeps its own batch
  for (float z : {9.0f, 3.0f, 6.0f}) {
    const auto parts = Character(box, ball, *teal, *eye, z);
    list.AddGroup(parts.data(), parts.size());
  }
  const auto other = Character(ball, box, *teal, *eye, 4.0f);  // the same count in another order
  list.AddGroup(other.data(), other.size());
  list.Finish();

  ASSERT_EQ(list.Opaque().size(), 3u);
  const auto& plain = list.Opaque()[0];
  // A count of 0 parts marks a batch of plain meshes; a merged batch has the number of meshes in
  // one group.
  EXPECT_EQ(plain.parts, 0u);
  EXPECT_EQ(plain.mesh, box);
  const auto& merged = list.Opaque()[1];
  EXPECT_EQ(merged.parts, 3u);
  // Counts whole groups, not parts: three characters of three parts each.
  EXPECT_EQ(merged.DrawnCount(), 3u);
  // The body is a box, and head and eye are both the ball, hence the factor 2.
  EXPECT_EQ(merged.mesh->TriangleCount(), box->TriangleCount() + 2 * ball->TriangleCount());
  EXPECT_NE(list.Opaque()[2].mesh, merged.mesh) << "other meshes in another order merge apart";
  EXPECT_EQ(list.MergedMeshCount(), 2u);

  // Each group's parts stay together in their own order, the groups near first.
  const std::size_t first = merged.first;
  for (std::size_t group = 0; group < 3; ++group) {
    const float z = std::array{3.0f, 6.0f, 9.0f}[group];
    // Part i of group g lies at first + 3 * g + i. The group at z = 6 is the second nearest, so
    // its body is at first + 3.
    const InstanceData* parts = &list.GroupParts()[first + 3 * group];
    EXPECT_FLOAT_EQ(parts[0].model[3].z, z);
    EXPECT_FLOAT_EQ(parts[0].model[3].y, 1.0f) << "the body first";
    EXPECT_FLOAT_EQ(parts[1].model[3].y, 2.0f);
    EXPECT_EQ(parts[1].color, teal->Color());
    EXPECT_EQ(parts[2].surface.x, 1.0f) << "the eye keeps its own material";
    EXPECT_EQ(parts[2].color, eye->Color());
  }

  // Next frame the same groups find the same merged mesh.
  const auto mesh = merged.mesh;
  list.Begin({0, 0, 0});
  const auto again = Character(box, ball, *teal, *eye, 2.0f);
  list.AddGroup(again.data(), again.size());
  list.Finish();
  for (const auto& batch : list.Opaque()) {
    if (!batch.instances.empty()) {
      EXPECT_EQ(batch.mesh, mesh);
    }
  }
  // The merged mesh of the other order is still kept, although no such group was drawn in this
  // frame.
  EXPECT_EQ(list.MergedMeshCount(), 2u);
}

// Whatever stops a merge, no part is lost: opaque and blended counts add up to the size of the
// group. In the second case the box stays opaque and the ball, at alpha 0.5, is blended, giving 1
// and 1.
TEST_F(DrawListBatching, AGroupThatCannotMergeIsDrawnPartByPart) {
  auto sand = std::make_shared<Material>(ShaderKind::Ground);
  struct Case {
    const char* name;
    std::vector<DrawList::MeshPart> parts;
    std::size_t opaque;   // instances drawn as plain meshes
    std::size_t blended;  // and blended
  };
  const std::vector<Case> cases{
      {"one part has nothing to merge with", {{&box, teal.get(), At({0, 0, 2})}}, 1, 0},
      {"a see-through part is sorted with the blended meshes",
       {{&box, teal.get(), At({0, 0, 2})}, {&ball, teal.get(), At({0, 1, 2}), {1, 1, 1, 0.5f}}},
       1,
       1},
      {"a ground part keeps the ground's program",
       {{&box, teal.get(), At({0, 0, 2})}, {&box, sand.get(), At({0, 1, 2})}},
       2,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.Begin({0, 0, 0});
    list.AddGroup(c.parts.data(), c.parts.size());
    list.Finish();
    // Counts instances rather than batches, since empty batches from the case before may still be
    // in the list.
    EXPECT_EQ(list.OpaqueInstanceCount(), c.opaque);
    EXPECT_EQ(list.Blended().size(), c.blended);
    for (const auto& batch : list.Opaque()) EXPECT_EQ(batch.parts, 0u);
  }
  EXPECT_EQ(list.MergedMeshCount(), 0u);
}

// The four ground sprites a, a, b, a make runs of 2, 1 and 1. The last a does not join the first
// run, because that would draw it before b. The camera-facing sprite and the shadow are kept apart
// from the decals, but all six share the instance array.
TEST_F(DrawListBatching, SpritesGroupByPictureAndKeepTheirOrder) {
  auto a = std::make_shared<const Texture>(Texture::White());
  auto b = std::make_shared<const Texture>(Texture::SoftDisc(8));
  list.Begin({});
  list.AddSprite(a, At({}), glm::vec4(1), SpriteFacing::Ground);
  list.AddSprite(a, At({}), glm::vec4(1), SpriteFacing::Ground);
  list.AddSprite(b, At({}), glm::vec4(1), SpriteFacing::Ground);
  list.AddSprite(a, At({}), glm::vec4(1), SpriteFacing::Ground);
  list.AddSprite(a, At({}), glm::vec4(1), SpriteFacing::Camera);
  list.AddShadow(At({}), glm::vec4(0, 0, 0, 0.3f));
  list.Finish();
  ASSERT_EQ(list.Decals().size(), 3u);
  EXPECT_EQ(list.Decals()[0].count, 2u);
  EXPECT_EQ(list.Decals()[1].texture, b);
  EXPECT_EQ(list.Decals()[2].count, 1u);
  ASSERT_EQ(list.Billboards().size(), 1u);
  EXPECT_EQ(list.ShadowCount(), 1u);
  EXPECT_EQ(list.Instances().size(), 6u);
}

TEST(PrimitiveCache, EqualShapesShareAMeshWhileAnyoneHoldsIt) {
  PrimitiveCache cache;
  PrimitiveShape head{PrimitiveKind::RoundedBox, {0.5f, 0.5f, 0.45f}, 0.1f};
  PrimitiveShape sameHead = head;
  PrimitiveShape torso = head;
  torso.size.y = 0.6f;
  auto a = cache.Get(head);
  // Lookup goes by the shape's values and not by the object: the copy finds the same mesh, while
  // one changed height gives another.
  EXPECT_EQ(cache.Get(sameHead), a);
  EXPECT_NE(cache.Get(torso), a);
  EXPECT_EQ(a->Bounds().Size().y, 0.5f);
  // The two zeros compare equal but differ in their bits, so a key hashed from the raw bytes would
  // build this mesh twice.
  PrimitiveShape flat{PrimitiveKind::Plane, {4.0f, 0.0f, -0.0f}};
  PrimitiveShape flatToo{PrimitiveKind::Plane, {4.0f, 0.0f, 0.0f}};
  EXPECT_EQ(cache.Get(flat), cache.Get(flatToo)) << "-0 and 0 are the same size";
  std::weak_ptr<const Mesh> watch = a;
  a.reset();
  cache.Prune();
  EXPECT_TRUE(watch.expired()) << "the cache does not keep meshes alive";
}

TEST(PrimitiveCache, EveryKindBuildsASolidOfItsSize) {
  for (PrimitiveKind kind :
       {PrimitiveKind::Box, PrimitiveKind::RoundedBox, PrimitiveKind::Capsule, PrimitiveKind::Sphere,
        PrimitiveKind::Cylinder, PrimitiveKind::Plane, PrimitiveKind::Quad}) {
    PrimitiveShape shape;
    shape.kind = kind;
    const Mesh mesh = BuildPrimitive(shape);
    EXPECT_GT(mesh.TriangleCount(), 0u) << static_cast<int>(kind);
    // The small allowance takes up rounding in the curved kinds.
    EXPECT_LE(mesh.Bounds().Size().x, 1.0f + 1e-4f) << static_cast<int>(kind);
  }
  PrimitiveKind parsed{};
  EXPECT_TRUE(TryParseEnum("roundedbox", parsed));
  EXPECT_EQ(parsed, PrimitiveKind::RoundedBox);
  EXPECT_FALSE(TryParseEnum("RoundedBox", parsed)) << "content names are lower case";
}

TEST(PrimitiveCache, ShapesThatScaleShareAUnitMeshAndRoundedOnesKeepTheirSize) {
  PrimitiveShape wall{PrimitiveKind::Box, {1.4f, 0.9f, 6.5f}};
  PrimitiveShape post{PrimitiveKind::Box, {0.2f, 3.0f, 0.2f}};
  // Both boxes come down to one unit box, and their sizes move into the scale, so walls and posts
  // can be drawn as instances of one mesh.
  EXPECT_EQ(UnitShape(wall).shape, UnitShape(post).shape);
  EXPECT_EQ(UnitShape(wall).scale, wall.size);
  PrimitiveShape ball{PrimitiveKind::Sphere};
  ball.radius = 0.3f;
  // The scale is the diameter: radius 0.3 gives 0.6 on each axis, applied to a ball one unit
  // across.
  EXPECT_TRUE(glm::all(glm::epsilonEqual(UnitShape(ball).scale, glm::vec3(0.6f), 1e-6f)));
  const Mesh unitBall = BuildPrimitive(UnitShape(ball).shape);
  EXPECT_NEAR(unitBall.Bounds().Size().x * UnitShape(ball).scale.x, BuildPrimitive(ball).Bounds().Size().x, 1e-5f);
  // Stretching a rounded box by different amounts per axis would distort its corners, so the shape
  // is kept whole and the scale stays 1.
  PrimitiveShape rounded{PrimitiveKind::RoundedBox, {1.4f, 0.9f, 6.5f}, 0.25f};
  EXPECT_EQ(UnitShape(rounded).shape, rounded);
  EXPECT_EQ(UnitShape(rounded).scale, glm::vec3(1.0f));
  PrimitiveShape sheet{PrimitiveKind::Box, {2.0f, 0.0f, 2.0f}};
  EXPECT_EQ(UnitShape(sheet).shape, sheet) << "nothing to scale a flat box from";
}

struct FogCase {
  float distance;
  float amount;
  float expected;
};

class FogFactor : public testing::TestWithParam<FogCase> {};

TEST_P(FogFactor, IsLinearBetweenStartAndEnd) {
  FogSettings fog;
  fog.start = 20.0f;
  fog.end = 100.0f;
  EXPECT_NEAR(fog.Factor(GetParam().distance, GetParam().amount), GetParam().expected, 1e-6f);
  fog.enabled = false;
  EXPECT_EQ(fog.Factor(GetParam().distance, GetParam().amount), 0.0f);
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of FogCase
// to be used in failure messages.
void PrintTo(const FogCase& c, std::ostream* os) { *os << c.distance << " units at density " << c.amount; }

INSTANTIATE_TEST_SUITE_P(Distances, FogFactor,
                         testing::Values(FogCase{0, 1, 0}, FogCase{20, 1, 0}, FogCase{60, 1, 0.5f}, FogCase{100, 1, 1},
                                         FogCase{500, 1, 1}, FogCase{60, 0.5f, 0.25f}, FogCase{-5, 1, 0}),
                         [](const ::testing::TestParamInfo<FogCase>& info) {
                           // A test name may not contain a minus sign or a decimal point, so -5 is
                           // spelled "minus 5" and an amount of 0.5 becomes 50 percent. The
                           // percentage also keeps the two rows at distance 60 apart, as names
                           // must be unique.
                           return testing_support::CaseName(
                               (info.param.distance < 0 ? "minus " : "") +
                               std::to_string(static_cast<int>(std::abs(info.param.distance))) + " units at " +
                               std::to_string(static_cast<int>(info.param.amount * 100)) + " percent");
                         });

TEST(FogFactor, AnEmptyRangeIsAWallNotADivisionByZero) {
  FogSettings fog;
  // With start equal to end the linear formula would divide by zero. Instead the factor jumps from
  // 0 before 30 to 1 beyond it; the value at exactly 30 is not pinned down here.
  fog.start = fog.end = 30.0f;
  EXPECT_EQ(fog.Factor(29.0f), 0.0f);
  EXPECT_EQ(fog.Factor(31.0f), 1.0f);
}

}  // namespace
}  // namespace engine
