/*
 * Turns JSON written into the fixture's content folder into game objects and plain structs, and
 * checks what comes out. TemplateTest registers Tuned, whose reflected fields cover numbers,
 * enums, references, assets and nested structs, so that templates can name it. TemplateErrors
 * sends a table of broken templates through the same load and instantiate steps and checks the
 * message of the ContentError. The last tests work on the resource store alone: absent files,
 * paths that lead out of the folder, folder order, and a cache kept by type as well as path.
 */
#include "tests/support/CaseNames.h"
#include "tests/support/EngineFixture.h"

using namespace testing_support;

namespace {

// Not a component: it needs nothing but Reflect to be read as a nested object inside Tuned, as an
// asset that Tuned points to, or straight through Load and LoadAll.
struct Tuning {
  float speed = 1;
  int count = 0;
  std::string label;
  glm::vec4 color{1};
  std::vector<float> steps;
  void Reflect(engine::FieldVisitor& v) {
    v("speed", speed)("count", count)("label", label)("color", color)("steps", steps);
  }
};

class Tuned : public engine::Component {
  ENGINE_COMPONENT(Tuned)
 public:
  // These defaults differ from the values the first test writes (7.5 against 0.5, 3 against -2,
  // OutQuad against OutElastic), so a field that was silently skipped shows up there.
  float speed = 7.5f;
  int count = 3;
  bool flag = false;
  glm::vec3 offset{0};
  engine::Ease ease = engine::Ease::OutQuad;
  engine::Ref<engine::Transform> point;
  std::vector<engine::Ref<engine::GameObject>> items;
  std::shared_ptr<Tuning> data;
  Tuning inline_;
  void Reflect(engine::FieldVisitor& v) override {
    // The strings are the JSON keys, and the error table expects them in its messages. The last
    // key is "inline", a C++ keyword, hence the member's trailing underscore.
    v("speed", speed)("count", count)("flag", flag)("offset", offset)("ease", ease)("point", point)("items", items)(
        "data", data)("inline", inline_);
  }
};

class TemplateTest : public EngineTest {
 protected:
  // Must run before a template naming Tuned is instantiated; an unregistered name ends in the
  // "unknown component type" error of the table below.
  TemplateTest() { engine->Registry().Register<Tuned>(); }
};

TEST_F(TemplateTest, ReadsFieldsReferencesAssetsAndNestedTemplates) {
  content.Write("StaticData/Tune.json",
                R"({"speed": 2.5, "count": 4, "label": "x", "color": [1, 0, 0], "steps": [1, 2]})");
  // The reference starts at this file's own root name, "/Part". The template below nests the file
  // under the name "Sub", and the reference must still reach Inner inside that copy.
  content.Write("Prefabs/Part.json", R"({"name": "Part", "layer": "Player", "tag": "Player",
    "components": [ {"type": "Probe", "label": "part", "other": {"ref": "/Part/Inner:Probe"}} ],
    "children": [ {"name": "Inner", "components": [ {"type": "Probe", "label": "inner"} ]} ] })");
  // The components refer to Spot and Sub, which the JSON lists after them, so references have to
  // be resolved once the children exist.
  auto tpl = TemplateFrom("Prefabs/Whole", R"({
    "name": "Whole", "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
    "components": [ {"type": "Tuned", "speed": 0.5, "count": -2, "flag": true, "offset": [0, 1, 0],
      "ease": "OutElastic", "point": {"ref": "Spot"}, "items": [{"ref": "Spot"}, {"ref": "Sub"}],
      "data": {"asset": "StaticData/Tune"}, "inline": {"count": 9}} ],
    "children": [ {"name": "Spot", "transform": {"position": [0, 0, 1]}},
                  {"prefab": "Prefabs/Part", "name": "Sub", "active": false,
                   "overrides": {"Inner:Probe": {"label": "changed"}}} ] })");
  engine::GameObject* go = engine->Instantiate(*tpl);
  auto* t = go->GetComponent<Tuned>();
  ASSERT_NE(t, nullptr);
  EXPECT_FLOAT_EQ(t->speed, 0.5f);
  EXPECT_EQ(t->count, -2);
  EXPECT_TRUE(t->flag);
  EXPECT_EQ(t->ease, engine::Ease::OutElastic);
  ASSERT_TRUE(t->point);
  EXPECT_NEAR(t->point->Position().x, 1 + 2, 1e-4);  // 1 forward in a parent turned 90 and scaled 2
  ASSERT_EQ(t->items.size(), 2u);
  EXPECT_EQ(t->items[1]->Name(), "Sub");
  ASSERT_TRUE(t->data);
  EXPECT_FLOAT_EQ(t->data->speed, 2.5f);
  // The asset gives three color numbers for a four-part vector; alpha must still come out as 1.
  EXPECT_FLOAT_EQ(t->data->color.a, 1.f);
  EXPECT_EQ(t->inline_.count, 9);
  engine::GameObject* sub = &go->transform().Find("Sub")->gameObject();
  EXPECT_FALSE(sub->ActiveSelf());
  // The child entry sets no layer, so this one comes from Part.json, while the name and the active
  // flag come from the entry.
  EXPECT_EQ(sub->Layer(), engine::Layers::Player);
  auto* inner = sub->transform().Find("Inner")->gameObject().GetComponent<Probe>();
  // The override key is a path from the nested root plus a component type, and it wins over the
  // "inner" written in Part.json.
  EXPECT_EQ(inner->label, "changed");
  EXPECT_EQ(sub->GetComponent<Probe>()->other.Get(), inner);
  // The nested part is inactive, so nothing in it woke.
  EXPECT_TRUE(calls.empty());
}

struct BadCase {
  const char* name;
  const char* json;
  const char* expected;  // a piece of the one-line message
};

// Takes WithParamInterface rather than TestWithParam, since the fixture already brings in
// testing::Test and a second copy of that base would be ambiguous.
class TemplateErrors : public TemplateTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(TemplateErrors, NameTheFileTheObjectAndTheField) {
  const auto& c = GetParam();
  content.Write("Prefabs/Bad.json", c.json);
  try {
    // Loading and instantiating share one try block: a case passes whichever of the two steps
    // reports its error.
    auto tpl = engine->Resources().Load<engine::Template>("Prefabs/Bad");
    engine->Instantiate(*tpl);
    // FAIL records the failure and returns from the test, so it does not pass through the catch
    // below.
    FAIL() << "no error for " << c.name;
  } catch (const engine::ContentError& e) {
    std::string msg = e.what();
    EXPECT_NE(msg.find(c.expected), std::string::npos) << c.name << ": " << msg;
    // "Bad" is part of the file's name and of no expected text in the table, so finding it shows
    // that the message names the file.
    EXPECT_NE(msg.find("Bad"), std::string::npos) << c.name << ": " << msg;
    EXPECT_EQ(msg.find('\n'), std::string::npos) << "one line";
  }
}

using testing_support::PrintTo;

// Each row breaks one thing, so the expected text can be tied to it. In "wrong ref type" the path
// "." is the object itself, which carries a Probe but no Tuned. In "int out of range" 4294967296
// is 2 to the 32nd, too large for a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Table, TemplateErrors,
    ::testing::Values(
        BadCase{"not json", "{ \"name\": ", "not valid JSON"},
        BadCase{"unknown type", R"({"name": "A", "components": [{"type": "Nope"}]})", "unknown component type 'Nope'"},
        BadCase{"wrong field type", R"({"name": "A", "components": [{"type": "Tuned", "speed": "fast"}]})",
                "object 'A' component Tuned: field 'speed': expected a number"},
        BadCase{"unknown field", R"({"name": "A", "components": [{"type": "Tuned", "sped": 1}]})",
                "field 'sped': unknown field"},
        BadCase{"dangling ref", R"({"name": "A", "components": [{"type": "Tuned", "point": {"ref": "Missing"}}]})",
                "reference 'Missing' names no object"},
        BadCase{"wrong ref type", R"({"name": "A", "components": [{"type": "Probe", "other": {"ref": ".:Tuned"}}]})",
                "names no Tuned"},
        BadCase{"missing asset",
                R"({"name": "A", "components": [{"type": "Tuned", "data": {"asset": "StaticData/None"}}]})",
                "resource 'StaticData/None' not found"},
        BadCase{"missing prefab", R"({"name": "A", "children": [{"prefab": "Prefabs/None"}]})",
                "resource 'Prefabs/None' not found"},
        BadCase{"bad vector", R"({"name": "A", "components": [{"type": "Tuned", "offset": [1, 2]}]})",
                "field 'offset': expected a list of 3 numbers"},
        BadCase{"bad layer", R"({"name": "A", "layer": "Nowhere"})", "'layer': unknown layer"},
        BadCase{"bad ease", R"({"name": "A", "components": [{"type": "Tuned", "ease": "Wobbly"}]})",
                "unknown value 'Wobbly'"},
        BadCase{"int out of range", R"({"name": "A", "components": [{"type": "Tuned", "count": 4294967296}]})",
                "number out of range"}),
    [](const auto& info) {
      // GoogleTest wants test names of letters, digits and underscores, without duplicates: "wrong
      // field type" becomes "wrong_field_type". Two rows whose names differ just in punctuation
      // would clash.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(TemplateTest, MissingResourceReadsAsNoneThroughTryLoad) {
  // Absence is an ordinary answer for TryLoad, a null pointer, and an error for Load.
  EXPECT_EQ(engine->Resources().TryLoad<engine::Template>("Prefabs/Nothing"), nullptr);
  EXPECT_THROW(engine->Resources().Load<engine::Template>("Prefabs/Nothing"), engine::ContentError);
}

// Paths that climb out, absolute paths and symlinks that lead out are refused by name.
TEST_F(TemplateTest, PathsLeavingTheContentFolderAreRefused) {
  testing_support::TempDir outside;
  outside.Write("Secret.json", R"({"name": "Secret"})");
  // This file exists inside the folder, so its absolute path below is refused for being absolute,
  // not for leading nowhere.
  content.Write("Prefabs/Outside.json", R"({"name": "Outside"})");
  std::filesystem::create_directories(content.Path() / "Prefabs");
  std::filesystem::create_symlink(outside.Path() / "Secret.json", content.Path() / "Prefabs/Link.json");
  for (const std::string& path :
       {std::string("../etc/passwd"), (content.Path() / "Prefabs/Outside").string(), std::string("Prefabs/Link")}) {
    try {
      // TryLoad must throw here: a null would make a refused path look like a missing file.
      engine->Resources().TryLoad<engine::Template>(path);
      ADD_FAILURE() << path << " was not refused";
    } catch (const engine::ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(path == "Prefabs/Link" ? "Link.json" : path), std::string::npos) << e.what();
    }
  }
  // A symlink that stays inside is an ordinary file.
  std::filesystem::create_symlink(content.Path() / "Prefabs/Outside.json", content.Path() / "Prefabs/Inside.json");
  EXPECT_NE(engine->Resources().TryLoad<engine::Template>("Prefabs/Inside"), nullptr);
}

TEST_F(TemplateTest, LoadAllReadsAFolderInNameOrder) {
  // Written b first, so that the order of creation cannot pass for the order of names.
  content.Write("StaticData/Set/b.json", R"({"count": 2})");
  content.Write("StaticData/Set/a.json", R"({"count": 1})");
  auto all = engine->Resources().LoadAll<Tuning>("StaticData/Set");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->count, 1);
  EXPECT_EQ(all[1]->count, 2);
}

// A forgotten resource is read from its file again on the next load; one of another
// type at the same path, and the copy already handed out, are left as they were.
TEST_F(TemplateTest, AForgottenResourceIsReadAgainAndOthersStayCached) {
  content.Write("StaticData/Once.json", R"({"count": 1})");
  auto first = engine->Resources().Load<Tuning>("StaticData/Once");
  auto kept = engine->Resources().Load<engine::Template>("StaticData/Once");
  content.Write("StaticData/Once.json", R"({"count": 2})");
  // The file has changed by now, yet the same pointer comes back: a cached resource is not
  // compared with its file, and Forget is what makes the next load read it.
  EXPECT_EQ(engine->Resources().Load<Tuning>("StaticData/Once"), first);
  engine->Resources().Forget<Tuning>("StaticData/Once");
  auto again = engine->Resources().Load<Tuning>("StaticData/Once");
  EXPECT_EQ(first->count, 1);
  EXPECT_EQ(again->count, 2);
  EXPECT_EQ(engine->Resources().Load<engine::Template>("StaticData/Once"), kept);
}

}  // namespace
