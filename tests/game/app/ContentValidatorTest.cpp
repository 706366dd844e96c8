/*
 * Writes small content folders, runs ValidateContent over them and searches the returned messages
 * for the one kind of problem under test. Other messages are ignored, since such sparse content
 * may well cause some. One test varies the star shares in a level's data asset, the other sets the
 * authored level count against numbered level files.
 */
#include "game/app/ContentValidator.h"

#include <algorithm>

#include "game/core/Level.h"
#include "game/core/LevelController.h"
#include "tests/support/CaseNames.h"
#include "tests/support/EngineFixture.h"

using namespace testing_support;

namespace {

struct StarCase {
  const char* name;
  const char* shares;  // the two fields as they stand in the data asset
  bool accepted;
};

class StarThresholdCheck : public EngineTest, public ::testing::WithParamInterface<StarCase> {};

TEST_P(StarThresholdCheck, StarSharesMustRiseWithinZeroToOne) {
  // The fragment lands between a trailing comma and the closing brace, so it must bring no comma
  // at either end.
  content.Write(
      "StaticData/Level_1.json",
      std::string(
          R"({"fogColorGround": [1, 1, 1], "fogColorCamera": [1, 1, 1], "timerDurationSeconds": 60, "minGreenTime": 2,
    "maxGreenTime": 3, "minRedTime": 1, "maxRedTime": 2, )") +
          GetParam().shares + "}");
  std::vector<std::string> problems = ValidateContent(*engine);
  bool reported = std::any_of(problems.begin(), problems.end(), [](const std::string& p) {
    // The ending "StarShare'" matches either of the two fields, and the path ties the message to
    // this asset.
    return p.find("StaticData/Level_1.json: ") != std::string::npos && p.find("StarShare'") != std::string::npos;
  });
  EXPECT_EQ(reported, !GetParam().accepted);
}

using testing_support::PrintTo;

// Both ends of the range and equal shares are accepted. Only a falling pair, such as 0.8 then 0.5,
// or a share outside 0 to 1 must be reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, StarThresholdCheck,
    ::testing::Values(StarCase{"Rising", R"("twoStarShare": 0.4, "threeStarShare": 0.75)", true},
                      StarCase{"EqualAtTheEnds", R"("twoStarShare": 0, "threeStarShare": 1)", true},
                      StarCase{"SameShareForBoth", R"("twoStarShare": 0.6, "threeStarShare": 0.6)", true},
                      StarCase{"TwoAboveThree", R"("twoStarShare": 0.8, "threeStarShare": 0.5)", false},
                      StarCase{"BelowZero", R"("twoStarShare": -0.1, "threeStarShare": 0.5)", false},
                      StarCase{"AboveOne", R"("twoStarShare": 0.5, "threeStarShare": 1.2)", false}),
    [](const ::testing::TestParamInfo<StarCase>& info) { return std::string(info.param.name); });

class LevelCountCheck : public EngineTest {};

TEST_F(LevelCountCheck, TheCountOfAuthoredLevelsMustCoverEveryLevelInTheContent) {
  // The JSON below names these two component types, so the registry has to know them before
  // validation.
  engine->Registry().Register<LevelController>();
  engine->Registry().Register<Level>();
  content.Write("Scenes/build.json", R"({"scenes": ["Game"]})");
  content.Write(
      "Scenes/Game.json",
      R"({"objects": [{"name": "Systems", "components": [{"type": "LevelController", "_numberLevels": 2}]}]})");
  // Three levels against a count of 2 leave only level 3 past the end, with one template and one
  // data asset.
  for (int n = 1; n <= 3; ++n) {
    content.Write("Prefabs/Levels/Level_" + std::to_string(n) + ".json",
                  R"({"name": "L", "components": [{"type": "Level"}]})");
    content.Write("StaticData/Level_" + std::to_string(n) + ".json", R"({"timerDurationSeconds": 60})");
  }
  content.Write("Prefabs/Levels/Level_Draft.json", R"({"name": "L", "components": [{"type": "Level"}]})");
  std::vector<std::string> problems = ValidateContent(*engine);
  std::vector<std::string> past;
  for (const std::string& p : problems)
    if (p.find("past LevelController field '_numberLevels' (2)") != std::string::npos) past.push_back(p);
  ASSERT_EQ(past.size(), 2u) << "the template and the data of level 3, not the draft";
  // The order matters here: the template is expected before the data. Comparing rfind from
  // position 0 with 0 tests that the message starts with the path.
  EXPECT_EQ(past[0].rfind("Prefabs/Levels/Level_3.json", 0), 0u) << past[0];
  EXPECT_EQ(past[1].rfind("StaticData/Level_3.json", 0), 0u) << past[1];
}

}  // namespace
