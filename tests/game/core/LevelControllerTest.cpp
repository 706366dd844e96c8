/*
 * Checks which level LevelController builds as the stored level number grows, and what it leaves
 * in the save. Each controller lives for one run, as in a reloaded scene; the number in
 * SaveManager is what carries progress from one to the next. Saves go to a temporary folder, so
 * every test starts without one.
 */
#include "game/core/LevelController.h"

#include <set>

#include "game/save/SaveManager.h"
#include "game/save/XmlSaveImplementation.h"
#include "tests/support/EngineFixture.h"

using namespace testing_support;

namespace {

class LevelControllerTest : public EngineTest {
 protected:
  LevelControllerTest() {
    auto* core = engine->CreateGameObject("Core");
    save = core->AddComponent<SaveManager>(std::make_unique<XmlSaveImplementation>(data.Path()));
  }
  // A fresh controller, as a reloaded game scene creates one.
  LevelController* MakeController(int levels) {
    auto* go = engine->CreateGameObject("Levels");
    // Inactive until the number of levels is set, so the controller does not wake up without it.
    go->SetActive(false);
    auto* c = go->AddComponent<LevelController>();
    c->SetNumberLevels(levels);
    go->SetActive(true);
    return c;
  }
  // Builds, wins and presses next `wins` times; returns the levels built, in order.
  std::vector<int> Play(int levels, int runs) {
    std::vector<int> built;
    for (int i = 0; i < runs; ++i) {
      LevelController* c = MakeController(levels);
      built.push_back(c->GetCurrentLevelIndex());
      // Moves the stored number on; the controller of the next round picks it up from the save.
      c->NextLevel();
      engine->DestroyImmediate(&c->gameObject());
    }
    return built;
  }
  TempDir data;
  SaveManager* save;
};

TEST_F(LevelControllerTest, ThreeLevelsInOrderThenOnlyTheEarlierOnes) {
  std::vector<int> built = Play(3, 40);
  EXPECT_EQ((std::vector<int>{built[0], built[1], built[2]}), (std::vector<int>{1, 2, 3}));
  std::set<int> later(built.begin() + 3, built.end());
  // In the 37 runs after the first three, both earlier levels turn up and the last one never
  // returns.
  EXPECT_EQ(later, (std::set<int>{1, 2}));
  // The number starts at 1 and 40 runs each add one.
  EXPECT_EQ(save->GetInt(SaveKey::LevelNumber, 0), 41) << "the shown number counts on";
}

TEST_F(LevelControllerTest, OneAndTwoLevels) {
  for (int level : Play(1, 5)) EXPECT_EQ(level, 1);
  // Five wins have left the number at 6; it has to start over for the next sequence to begin at
  // level 1.
  save->DeleteSave();
  save->ClearHashTable();
  std::vector<int> two = Play(2, 6);
  // With two levels only the first is an earlier one, so it repeats from the third run on.
  EXPECT_EQ(two, (std::vector<int>{1, 2, 1, 1, 1, 1}));
}

TEST_F(LevelControllerTest, AWinWithoutNextKeepsTheNumber) {
  save->SetInt(SaveKey::LevelNumber, 2);
  EXPECT_EQ(MakeController(3)->GetCurrentLevelIndex(), 2);
  EXPECT_EQ(MakeController(3)->GetCurrentLevelIndex(), 2);
}

TEST_F(LevelControllerTest, ANumberBelowOneBuildsTheFirstLevelAndStaysStored) {
  save->SetInt(SaveKey::LevelNumber, -4);
  EXPECT_EQ(MakeController(3)->GetCurrentLevelIndex(), 1);
  // Asks the saver directly: the lift to level 1 happens on reading and is not written back.
  EXPECT_EQ(save->saver->GetString("LevelNumber"), "-4");
}

}  // namespace
