/*
 * Checks how a material is read from JSON, shared and changed. Files go through the engine's
 * resource loader, which hands out one shared object per path, so a change made by one holder is
 * seen by all. Properties that were not set stay distinguishable from set ones, and bad content
 * raises a ContentError that names the file and field.
 */
#include "engine/render/Material.h"

#include <gtest/gtest.h>

#include "engine/core/ContentError.h"
#include "tests/support/EngineFixture.h"

#include <memory>
#include <string>
#include "tests/support/CaseNames.h"

namespace engine {
namespace {

// Brings up an engine over a temporary content folder, so tests can write the JSON they want to
// load.
class MaterialAsset : public testing_support::EngineTest {
 protected:
  std::shared_ptr<Material> LoadText(const std::string& json) {
    content.Write("Materials/Test.json", json);
    // Loads are cached by path, and every call reuses the same path. Without clearing, a second
    // text would return the first one's material.
    engine->Resources().ClearCache();
    return engine->Resources().Load<Material>("Materials/Test");
  }
};

TEST_F(MaterialAsset, ReadsShaderColoursAndFloats) {
  const auto material = LoadText(R"({
    "name": "GroundFog",
    "shader": "ground",
    "_Color": [0.9, 0.8, 0.6],
    "_FogColor": [0.5, 0.6, 0.7, 0.25],
    "_Emission": 0.3
  })");
  EXPECT_EQ(material->Kind(), ShaderKind::Ground);
  // Colours may have three or four components.
  EXPECT_EQ(material->Color(), glm::vec4(0.9f, 0.8f, 0.6f, 1.0f)) << "three numbers mean an opaque colour";
  EXPECT_EQ(material->GetColor("_FogColor"), glm::vec4(0.5f, 0.6f, 0.7f, 0.25f));
  EXPECT_FLOAT_EQ(material->GetFloat("_Emission"), 0.3f);
  EXPECT_FALSE(material->HasColor("_Unset"));
  EXPECT_FALSE(material->IsTransparent());
}

// Leaving out the shader gives Lit. An unset fog colour is reported as absent, not as black, and
// GetFloat returns the caller's fallback, so the renderer can tell when to use the scene's values.
// An alpha of 0.5 alone makes the material transparent.
TEST_F(MaterialAsset, LeftOutPropertiesStayUnset) {
  const auto material = LoadText(R"({"_Color": [0.2, 0.4, 0.6, 0.5]})");
  EXPECT_EQ(material->Kind(), ShaderKind::Lit);
  EXPECT_FALSE(material->HasColor(Material::FogColorProperty)) << "the scene's fog colour applies";
  EXPECT_FLOAT_EQ(material->GetFloat(Material::FogAmountProperty, 1.0f), 1.0f);
  EXPECT_TRUE(material->IsTransparent());
}

TEST_F(MaterialAsset, EveryLoadOfOnePathIsTheSameSharedMaterial) {
  content.Write("Materials/Body.json", R"({"_Color": [0.1, 0.6, 0.6]})");
  const auto first = engine->Resources().Load<Material>("Materials/Body");
  const auto second = engine->Resources().Load<Material>("Materials/Body");
  ASSERT_EQ(first, second);
  // The change goes through one pointer and is read through the other, which shows that no copy
  // was made.
  first->SetColor(Material::FogColorProperty, {0.3f, 0.2f, 0.1f, 1.0f});
  EXPECT_EQ(second->GetColor(Material::FogColorProperty), glm::vec4(0.3f, 0.2f, 0.1f, 1.0f));
}

struct BadField {
  std::string name;
  std::string json;
  std::string field;  // the error must name it
};

// Adds parameters through WithParamInterface because MaterialAsset is already a gtest fixture;
// TestWithParam would bring in a second testing::Test base.
class MaterialErrors : public MaterialAsset, public testing::WithParamInterface<BadField> {};

TEST_P(MaterialErrors, NameTheFileAndTheField) {
  // Caught by hand instead of with EXPECT_THROW because the message itself is checked. Any other
  // exception type leaves the test and fails it.
  try {
    LoadText(GetParam().json);
    FAIL() << "loaded a broken material";
  } catch (const ContentError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("Test.json"), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().field), std::string::npos) << message;
  }
}

using testing_support::PrintTo;

// Colours of two or five components are refused, as are wrong value types and shader numbers out
// of range. A misspelt key such as _Colour is an error too, so a typo cannot pass silently as an
// unset property.
INSTANTIATE_TEST_SUITE_P(Json, MaterialErrors,
                         testing::Values(BadField{"UnknownShader", R"({"shader": "toon"})", "shader"},
                                         BadField{"ShaderNotText", R"({"shader": [3]})", "shader"},
                                         BadField{"ShaderIndexOutOfRange", R"({"shader": 7})", "shader"},
                                         BadField{"TwoComponents", R"({"_Color": [1, 0]})", "_Color"},
                                         BadField{"FiveComponents", R"({"_Color": [1, 0, 0, 1, 1]})", "_Color"},
                                         BadField{"TextComponent", R"({"_Color": [1, "red", 0]})", "_Color"},
                                         BadField{"StringValue", R"({"_FogColor": "blue"})", "_FogColor"},
                                         BadField{"UnknownProperty", R"({"_Colour": [1, 1, 1]})", "_Colour"},
                                         BadField{"NotANumber", R"({"_Emission": "bright"})", "_Emission"}),
                         [](const testing::TestParamInfo<BadField>& info) { return info.param.name; });

// The holders have const pointers, yet they see each change made through the shared one: const
// limits what they may do, not what they observe.
TEST(Material, SharedInstanceChangesForEveryHolder) {
  auto shared = std::make_shared<Material>(ShaderKind::Lit, glm::vec4(0.1f, 0.6f, 0.6f, 1.0f));
  const std::shared_ptr<const Material> first = shared;
  const std::shared_ptr<const Material> second = shared;
  shared->SetColor(Material::FogColorProperty, {0.2f, 0.3f, 0.4f, 1.0f});
  shared->SetColor({0.8f, 0.1f, 0.1f, 0.5f});
  EXPECT_EQ(first->Color(), glm::vec4(0.8f, 0.1f, 0.1f, 0.5f));
  EXPECT_EQ(second->GetColor(Material::FogColorProperty), glm::vec4(0.2f, 0.3f, 0.4f, 1.0f));
  EXPECT_TRUE(second->IsTransparent());
  // Other properties stay when one changes.
  shared->SetFloat(Material::EmissionProperty, 0.5f);
  // Overwrites an existing property, which must leave the emission and the main colour as they
  // were.
  shared->SetColor(Material::FogColorProperty, {0, 0, 0, 1});
  EXPECT_FLOAT_EQ(first->GetFloat(Material::EmissionProperty), 0.5f);
  EXPECT_EQ(first->Color(), glm::vec4(0.8f, 0.1f, 0.1f, 0.5f));
  // Clearing returns the property to unset, which is different from the black assigned just above.
  shared->ClearColor(Material::FogColorProperty);
  EXPECT_FALSE(first->HasColor(Material::FogColorProperty));
  EXPECT_FLOAT_EQ(first->GetFloat("_Missing", 7.0f), 7.0f);
}

}  // namespace
}  // namespace engine
