/*
 * Checks the table that decides which pairs of physics layers interact and that turns layer names
 * into indices. The tests start from a fresh table, where real pairs interact, switch pairs off
 * through SetInteract or the "ignore" list of LoadJson, and read the result back through Interact
 * and the per-layer Mask. A parameterised suite then feeds LoadJson bad documents and expects a
 * refusal, an error that names the spot, and a table left as it was.
 */
#include "engine/physics/LayerTable.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include "tests/support/CaseNames.h"

namespace engine {
namespace {

TEST(LayerTable, NamesAreTheEnginesLayers) {
  const LayerTable table;
  EXPECT_EQ(table.IndexOf("Default"), PhysicsLayer::Default);
  EXPECT_EQ(table.IndexOf("Ignore Raycast"), PhysicsLayer::IgnoreRaycast);
  EXPECT_EQ(table.IndexOf("Player"), PhysicsLayer::Player);
  EXPECT_EQ(table.IndexOf("Enemy"), PhysicsLayer::Enemy);
  EXPECT_EQ(table.IndexOf("Trigger"), PhysicsLayer::Trigger);
  // Every name a template may give an object is one the matrix understands.
  for (int layer = 0; layer < LayerTable::kCount; ++layer) {
    // Unnamed layers are skipped because IndexOf("") answers -1 and could not lead back to the
    // index.
    if (!Layers::LayerToName(layer).empty()) {
      EXPECT_EQ(table.IndexOf(Layers::LayerToName(layer)), layer);
    }
  }
  EXPECT_EQ(table.IndexOf(""), -1);  // unnamed layers must not answer to ""
  // Lookup is case sensitive: "Player" is found above, "player" is not.
  EXPECT_EQ(table.IndexOf("player"), -1);
  // Indices outside the table answer with an empty name just as 31 does, so an empty name alone
  // does not tell the two cases apart.
  EXPECT_EQ(table.NameOf(31), "");
  EXPECT_EQ(table.NameOf(32), "");
  EXPECT_EQ(table.NameOf(-1), "");
  EXPECT_TRUE(table.Interact(PhysicsLayer::Player, PhysicsLayer::Trigger));
  // An index out of range interacts with nothing, although real pairs start out interacting.
  EXPECT_FALSE(table.Interact(0, 32));
  EXPECT_EQ(table.Mask(5), PhysicsLayer::AllLayers);
}

TEST(LayerTable, InteractIsSymmetricAndPerPair) {
  LayerTable table;
  table.SetInteract(PhysicsLayer::Player, PhysicsLayer::Enemy, false);
  EXPECT_FALSE(table.Interact(PhysicsLayer::Enemy, PhysicsLayer::Player));
  EXPECT_FALSE(table.Interact(PhysicsLayer::Player, PhysicsLayer::Enemy));
  EXPECT_TRUE(table.Interact(PhysicsLayer::Player, PhysicsLayer::Player));
  // Bit n of a row stands for layer n, so ignoring Enemy clears that one bit and leaves the rest
  // of Player's row alone.
  EXPECT_EQ(table.Mask(PhysicsLayer::Player), PhysicsLayer::AllLayers & ~(1u << PhysicsLayer::Enemy));
  // The layers are swapped compared with the call that cleared the pair, so restoring must work
  // from either side too.
  table.SetInteract(PhysicsLayer::Enemy, PhysicsLayer::Player, true);
  EXPECT_TRUE(table.Interact(PhysicsLayer::Player, PhysicsLayer::Enemy));
}

TEST(LayerTable, LoadsIgnoredPairsByNameOrIndex) {
  LayerTable table;
  // The two sides of a pair may mix names and indices in either order. ["Ground", 8] is read back
  // below as Player against Ground, since 8 is Player's index.
  const auto data = nlohmann::json::parse(R"({
    "ignore": [ ["Player", "Player"], ["Ground", 8], [12, "Trigger"] ]
  })");
  std::string error;
  ASSERT_TRUE(table.LoadJson(data, &error)) << error;
  EXPECT_FALSE(table.Interact(PhysicsLayer::Player, PhysicsLayer::Player));
  EXPECT_FALSE(table.Interact(PhysicsLayer::Player, Layers::Ground));
  EXPECT_FALSE(table.Interact(PhysicsLayer::Trigger, 12));
  EXPECT_TRUE(table.Interact(PhysicsLayer::Player, PhysicsLayer::Enemy));

  // A second load starts again from a table where everything interacts.
  ASSERT_TRUE(table.LoadJson(nlohmann::json::parse(R"({"ignore": [["Enemy", "Enemy"]]})")));
  EXPECT_TRUE(table.Interact(PhysicsLayer::Player, PhysicsLayer::Player));
  EXPECT_FALSE(table.Interact(PhysicsLayer::Enemy, PhysicsLayer::Enemy));
  // An object without "ignore" is valid and still resets the table, so Enemy against Enemy comes
  // back.
  EXPECT_TRUE(table.LoadJson(nlohmann::json::object()));
  EXPECT_TRUE(table.Interact(PhysicsLayer::Enemy, PhysicsLayer::Enemy));
}

struct BadMatrix {
  const char* name;
  const char* json;
  // A fragment the error must contain, not the whole message.
  const char* errorMentions;
};

class LayerTableBadMatrix : public ::testing::TestWithParam<BadMatrix> {};

TEST_P(LayerTableBadMatrix, IsRefusedAndChangesNothing) {
  LayerTable table;
  // Begin with one ignored pair, so the table differs from a fresh one and a refused load that had
  // already reset it would show in the masks.
  ASSERT_TRUE(table.LoadJson(nlohmann::json::parse(R"({"ignore": [["Player", "Enemy"]]})")));
  const LayerTable before = table;

  std::string error;
  EXPECT_FALSE(table.LoadJson(nlohmann::json::parse(GetParam().json), &error));
  EXPECT_NE(error.find(GetParam().errorMentions), std::string::npos) << error;
  for (int a = 0; a < LayerTable::kCount; ++a) {
    EXPECT_EQ(table.Mask(a), before.Mask(a));
  }
}

using testing_support::PrintTo;

// Positions in the expected errors count from zero: ignore[1][0] is the first side of the second
// pair.
INSTANTIATE_TEST_SUITE_P(
    Documents, LayerTableBadMatrix,
    ::testing::Values(BadMatrix{"NotAnObject", R"([1, 2])", "expected an object"},
                      BadMatrix{"UnknownField", R"({"ignored": []})", "\"ignored\""},
                      BadMatrix{"NamesNewLayers", R"({"layers": {"Ragdoll": 12}})", "\"layers\""},
                      BadMatrix{"IgnoreNotList", R"({"ignore": {"Player": "Enemy"}})", "ignore"},
                      BadMatrix{"PairOfThree", R"({"ignore": [["Player", "Enemy", "Default"]]})", "ignore[0]"},
                      BadMatrix{"UnknownLayerName", R"({"ignore": [["Player", "Enemy"], ["Playr", "Enemy"]]})",
                                "ignore[1][0]: unknown layer \"Playr\""},
                      BadMatrix{"IgnoreIndexOutOfRange", R"({"ignore": [[0, 40]]})", "ignore[0][1]"},
                      BadMatrix{"LayerOfWrongType", R"({"ignore": [[true, 0]]})", "ignore[0][0]"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
