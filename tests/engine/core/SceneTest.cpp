/*
 * Checks how scenes replace one another, at once or in the background, and how broken content is
 * reported, then tests the random source by itself. The fixture writes a build order and two scene
 * files, then loads the order, so index 0 is One and index 1 is Two. Scene changes asked for
 * during play wait for the next frame, so tests look at the state both before and after it.
 */
#include "tests/support/EngineFixture.h"

using namespace testing_support;

namespace {

class SceneTest : public EngineTest {
 protected:
  SceneTest() {
    content.Write("Scenes/build.json", R"({"scenes": ["One", "Two"]})");
    content.Write("Scenes/One.json", R"({"objects": [
      {"name": "Keeper", "components": [{"type": "Probe", "label": "keeper"}]},
      {"name": "A", "components": [{"type": "Probe", "label": "one", "other": {"ref": "/Keeper:Probe"}}]} ]})");
    content.Write("Scenes/Two.json", R"({"objects": [
      {"name": "B", "components": [{"type": "Probe", "label": "two"}]} ]})");
    // Reads the file written above, so it has to come last here; loading by index depends on it.
    engine->Scenes().LoadBuildSettings();
  }
};

TEST_F(SceneTest, LoadReplacesTheSceneAtTheNextFrameAndPersistentObjectsStay) {
  engine->Scenes().LoadSceneNow(0);
  // Takes Keeper out of the scene's fate, which is why it has no OnDisable or OnDestroy in the log
  // below.
  engine->DontDestroyOnLoad(engine->Find("Keeper"));
  // Lets the first scene start, so that the cleared log later shows only the change of scene.
  Frames(1);
  calls.clear();
  engine->Scenes().LoadScene("Two");
  EXPECT_EQ(engine->Scenes().ActiveSceneName(), "One");
  Frames(1);
  EXPECT_EQ(engine->Scenes().ActiveSceneName(), "Two");
  // The old scene goes before the new one wakes, and the new one starts in the same frame.
  EXPECT_EQ(calls, (CallLog{"one.OnDisable", "one.OnDestroy", "two.Awake", "two.OnEnable", "two.Start", "keeper.Update",
                            "two.Update", "keeper.LateUpdate", "two.LateUpdate"}));
  EXPECT_NE(engine->Find("Keeper"), nullptr);
  EXPECT_EQ(engine->Find("A"), nullptr);
}

TEST_F(SceneTest, AsyncLoadHoldsAtNineTenthsUntilActivationIsAllowed) {
  engine->Scenes().LoadSceneNow(0);
  auto op = engine->Scenes().LoadSceneAsync(1);
  // Set before any frame runs, so the load has no chance to activate first.
  op->allowSceneActivation = false;
  EXPECT_FLOAT_EQ(op->progress, 0.f);
  Frames(5);
  // Loading is finished but held: progress stops at 0.9 and the old scene stays active until the
  // flag is set again.
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(engine->Scenes().ActiveSceneBuildIndex(), 0);
  op->allowSceneActivation = true;
  Frames(1);
  EXPECT_TRUE(op->isDone);
  EXPECT_FLOAT_EQ(op->progress, 1.f);
  EXPECT_EQ(engine->Scenes().ActiveSceneBuildIndex(), 1);
}

TEST_F(SceneTest, BadBuildOrderAndMissingScenesAreContentErrors) {
  content.Write("Scenes/build.json", R"({"scenes": []})");
  EXPECT_THROW(engine->Scenes().LoadBuildSettings(), engine::ContentError);
  content.Write("Scenes/build.json", R"({"scenes": ["Ghost"]})");
  // A listed scene without a file is accepted here and reported only when it is loaded.
  engine->Scenes().LoadBuildSettings();
  EXPECT_THROW(engine->Scenes().LoadSceneNow(0), engine::ContentError);
}

TEST(RandomRanges, FloatIncludesBothEndsIntExcludesTheTop) {
  // The fixed seed makes each run draw the same numbers, so the test cannot fail by chance.
  engine::RandomSource rng(7);
  bool sawHigh = false;
  for (int i = 0; i < 20000; ++i) {
    int v = rng.Range(1, 5);
    ASSERT_GE(v, 1);
    ASSERT_LT(v, 5);
    // 4 is the highest value Range(1, 5) may return; seeing it shows that the range is not cut one
    // short.
    sawHigh |= v == 4;
    float f = rng.Range(0.85f, 1.5f);
    ASSERT_GE(f, 0.85f);
    ASSERT_LE(f, 1.5f);
  }
  EXPECT_TRUE(sawHigh);
  // An integer range with equal ends returns that value, although the top is normally excluded.
  EXPECT_EQ(rng.Range(1, 1), 1);
  EXPECT_FLOAT_EQ(rng.Range(2.f, 2.f), 2.f);
  // Equal seeds have to give equal sequences.
  engine::RandomSource a(3), b(3);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

}  // namespace
