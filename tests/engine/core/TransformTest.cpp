#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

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

// The world matrices of every object are built from LocalMatrix: any bit it gives
// unlike glm's three products would move the golden runs. Compared over the values
// where the two could part (zeros of either sign, negative and tiny scales, values
// that are not finite) and a sweep of random poses that hit them often.
TEST(TransformLocalMatrix, IsGlmsCompositionToTheLastBit) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float special[] = {0.f, -0.f, 1.f, -1.f, 0.5f, -2.5f, 1e-30f, -1e-30f, 3e38f, inf, -inf, nan};
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pick(0, 2 * static_cast<int>(std::size(special)) - 1);
  std::uniform_real_distribution<float> any(-3.f, 3.f);
  // Half the time a special value, otherwise an ordinary one.
  auto value = [&] {
    const int i = pick(rng);
    return i < static_cast<int>(std::size(special)) ? special[i] : any(rng);
  };
  int plain = 0;
  for (int i = 0; i < 200000; ++i) {
    const glm::vec3 p(value(), value(), value());
    glm::vec3 s(value(), value(), value());
    glm::quat q(any(rng), any(rng), any(rng), any(rng));
    if (i % 3 == 0) s = {1.f, 1.f, 1.f};
    if (i % 5 == 0) q[i / 5 % 4] = 0.f;  // a turn about fewer axes, zeros in its matrix
    if (i % 2 == 0) q = glm::normalize(q);
    if (i % 7 == 0) q[i / 7 % 4] = value();
    const glm::mat4 expected = glm::translate(glm::mat4(1.f), p) * glm::mat4_cast(q) * glm::scale(glm::mat4(1.f), s);
    const glm::mat4 got = engine::LocalMatrix(p, q, s);
    // Bit for bit, but any NaN for a NaN: which operand's NaN an operation passes on
    // depends on how the compiler ordered it, here as in glm's own products.
    bool same = true;
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k)
        same = same && (std::isnan(got[c][k]) ? std::isnan(expected[c][k])
                                              : std::memcmp(&got[c][k], &expected[c][k], sizeof(float)) == 0);
    ASSERT_TRUE(same) << "p (" << p.x << ", " << p.y << ", " << p.z << ") q (" << q.w << ", " << q.x << ", " << q.y
                      << ", " << q.z << ") s (" << s.x << ", " << s.y << ", " << s.z << ")";
    plain += std::isfinite(p.x + p.y + p.z + s.x + s.y + s.z) && p.x != 0 && s.x < 0;
  }
  EXPECT_GT(plain, 1000);  // the sweep reached ordinary poses with negative scales
}

}  // namespace
