#include <functional>
#include <string>

#include "tests/support/CaseNames.h"
#include "tests/support/EngineFixture.h"

using namespace testing_support;
using engine::Transform;

namespace {

// A chain root -> mid -> leaf beside a lone object; each case changes one thing and
// says whose Version moves on. The physics bridges skip every pose whose version
// stands still, so a missed move leaves a body behind its object.
struct VersionCase {
  const char* name;
  std::function<void(Transform& root, Transform& mid, Transform& leaf, Transform& lone)> change;
  bool root, mid, leaf, lone;  // whose version moves on
};
using testing_support::PrintTo;

class TransformVersion : public EngineTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(TransformVersion, MovesOnForTheChangedTransformAndWhatHangsUnderIt) {
  Transform& root = engine->CreateGameObject("Root")->transform();
  Transform& mid = engine->CreateGameObject("Mid", &root)->transform();
  Transform& leaf = engine->CreateGameObject("Leaf", &mid)->transform();
  Transform& lone = engine->CreateGameObject("Lone")->transform();
  // Read the leaf first, its ancestors after: a read must not hide a later change.
  const uint64_t before[] = {leaf.Version(), mid.Version(), root.Version(), lone.Version()};
  // Reading again without a change moves nothing.
  EXPECT_EQ(leaf.Version(), before[0]);
  GetParam().change(root, mid, leaf, lone);
  EXPECT_EQ(leaf.Version() != before[0], GetParam().leaf);
  EXPECT_EQ(mid.Version() != before[1], GetParam().mid);
  EXPECT_EQ(root.Version() != before[2], GetParam().root);
  EXPECT_EQ(lone.Version() != before[3], GetParam().lone);
}

INSTANTIATE_TEST_SUITE_P(Transform, TransformVersion,
                         ::testing::Values(VersionCase{"root moved",
                                                       [](Transform& r, Transform&, Transform&, Transform&) {
                                                         r.SetPosition({1, 0, 0});
                                                       },
                                                       true, true, true, false},
                                           VersionCase{"mid turned",
                                                       [](Transform&, Transform& m, Transform&, Transform&) {
                                                         m.SetLocalEulerAngles({0, 90, 0});
                                                       },
                                                       false, true, true, false},
                                           VersionCase{"leaf scaled",
                                                       [](Transform&, Transform&, Transform& l, Transform&) {
                                                         l.SetLocalScale({2, 2, 2});
                                                       },
                                                       false, false, true, false},
                                           // Its world pose stays, yet it hangs under another chain now.
                                           VersionCase{"leaf moved under the lone object",
                                                       [](Transform&, Transform&, Transform& l, Transform& lone) {
                                                         l.SetParent(&lone);
                                                       },
                                                       false, false, true, false},
                                           VersionCase{"leaf taken to the lone object's place",
                                                       [](Transform&, Transform&, Transform& l, Transform& lone) {
                                                         l.SetParent(&lone, false);
                                                       },
                                                       false, false, true, false},
                                           VersionCase{"nothing", [](Transform&, Transform&, Transform&, Transform&) {},
                                                       false, false, false, false}),
                         [](const auto& info) { return testing_support::CaseName(info.param.name); });

class TransformTest : public EngineTest {};

// A version read between two changes of an ancestor moves on again with the second.
TEST_F(TransformTest, AVersionReadBetweenChangesMovesOnAgain) {
  Transform& root = engine->CreateGameObject("Root")->transform();
  Transform& leaf = engine->CreateGameObject("Leaf", &engine->CreateGameObject("Mid", &root)->transform())->transform();
  for (float x : {1.f, 2.f, 3.f}) {
    const uint64_t read = leaf.Version();
    root.SetPosition({x, 0, 0});
    EXPECT_NE(leaf.Version(), read);
    EXPECT_FLOAT_EQ(leaf.Position().x, x);
  }
}

}  // namespace
