#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/ContentError.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/CaseNames.h"

using namespace ui_test;
using engine::ui::RectTransform;

namespace {

// One row of the placement table. The rect text is pasted straight after the "type" entry and a
// comma, so it must hold at least one field, written as JSON without the outer braces.
struct PlacementCase {
  const char* name;
  glm::ivec2 window;
  const char* rect;    // the RectTransform's fields
  glm::vec4 expected;  // screen bounds: min x, min y, max x, max y
};

class Placement : public UiTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(Placement, AnchorsPivotAndScaleToTheWindowPlaceTheRect) {
  const PlacementCase& c = GetParam();
  ui->SetScreenSize(c.window);
  Screen(std::string(R"({"name": "E", "components": [{"type": "RectTransform", )") + c.rect + "}]}");
  ui->Layout();
  auto* rect = Find<RectTransform>("E");
  ASSERT_TRUE(rect->IsLaidOut());
  const glm::vec4 b = rect->ScreenBounds();
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(b[i], c.expected[i], 0.05f) << c.name << " coordinate " << i;
}

using testing_support::PrintTo;

// The rows rely on anchor and pivot both defaulting to the middle. With just a 100x100 size the
// anchor point is (540, 960), so the rect runs 50 px each way, 490..590 by 910..1010; with pivot
// [1, 1] it ends at that point instead. On a stretched rect the size is added to the parent's:
// 1080 - 40 = 1040 wide, centred, gives 20..1060.
INSTANTIATE_TEST_SUITE_P(
    Rects, Placement,
    ::testing::Values(
        // At the reference size one canvas unit is one pixel.
        PlacementCase{"top-left corner",
                      {1080, 1920},
                      R"("anchor": [0, 0], "pivot": [0, 0], "anchoredPosition": [100, 50], "size": [200, 100])",
                      {100, 50, 300, 150}},
        PlacementCase{"pivot in the middle", {1080, 1920}, R"("size": [100, 100])", {490, 910, 590, 1010}},
        PlacementCase{
            "pivot on the far corner", {1080, 1920}, R"("pivot": [1, 1], "size": [100, 100])", {440, 860, 540, 960}},
        PlacementCase{"bottom-right, moved inward",
                      {1080, 1920},
                      R"("anchor": [1, 1], "pivot": [1, 1], "anchoredPosition": [-20, -20], "size": [100, 100])",
                      {960, 1800, 1060, 1900}},
        PlacementCase{
            "stretched with a margin", {1080, 1920}, R"("stretch": true, "size": [-40, -40])", {20, 20, 1060, 1900}},
        PlacementCase{"an anchored band across the top",
                      {1080, 1920},
                      R"("anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "size": [0, 200])",
                      {0, 0, 1080, 200}},
        // Half the reference size: everything at half scale.
        PlacementCase{"half-size window",
                      {540, 960},
                      R"("anchor": [0, 0], "pivot": [0, 0], "anchoredPosition": [100, 50], "size": [200, 100])",
                      {50, 25, 150, 75}},
        // Landscape: the reference height fits (0.5625 px per unit) and the canvas widens
        // to 3413 units, so the right edge is still the window's right edge.
        PlacementCase{"landscape, right edge",
                      {1920, 1080},
                      R"("anchor": [1, 0.5], "pivot": [1, 0.5], "size": [200, 1920])",
                      {1807.5, 0, 1920, 1080}},
        PlacementCase{"landscape, reference-sized panel in the middle",
                      {1920, 1080},
                      R"("size": [1080, 1920])",
                      {960 - 303.75, 0, 960 + 303.75, 1080}}),
    [](const auto& info) {
      // GoogleTest accepts just letters, digits and underscores here, so "top-left corner" becomes
      // "top_left_corner". Two rows whose names differ in punctuation alone would collide.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(UiTest, ScaleModesChooseHowTheReferenceAreaMeetsTheWindow) {
  // ScaleFactor is asked directly on a canvas that belongs to no object, so no layout is involved.
  // The default mode takes the smaller of the two ratios and Shrink the larger; the match value
  // weighs width at 0 against height at 1.
  engine::ui::Canvas canvas;
  const glm::vec2 landscape(1920, 1080);  // 1.78 wider, 0.5625 as tall as the reference
  EXPECT_NEAR(canvas.ScaleFactor(landscape), 0.5625f, 1e-5);
  canvas.SetScaling(engine::ui::ScaleMode::Shrink);
  EXPECT_NEAR(canvas.ScaleFactor(landscape), 1920.f / 1080.f, 1e-5);
  canvas.SetScaling(engine::ui::ScaleMode::MatchWidthOrHeight, 0.0f);
  EXPECT_NEAR(canvas.ScaleFactor(landscape), 1920.f / 1080.f, 1e-5);
  canvas.SetScaling(engine::ui::ScaleMode::MatchWidthOrHeight, 1.0f);
  EXPECT_NEAR(canvas.ScaleFactor(landscape), 0.5625f, 1e-5);
  // sqrt(1.7778 * 0.5625) = 1, where a plain average would give 1.17.
  canvas.SetScaling(engine::ui::ScaleMode::MatchWidthOrHeight, 0.5f);
  EXPECT_NEAR(canvas.ScaleFactor(landscape), 1.0f, 1e-5);  // the geometric mean
}

TEST_F(UiTest, ResizingTheWindowLaysTheSameTreeOutAgain) {
  Screen(R"({"name": "Bar", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
             "pivot": [0.5, 1], "size": [0, 100]}]})");
  Frames(1);
  auto* bar = Find<RectTransform>("Bar");
  EXPECT_NEAR(bar->ScreenBounds().w, 1920, 1e-3);
  // The height ratio 720 / 1920 = 0.375 is the smaller one, so the canvas becomes 1280 / 0.375 =
  // 3413 units wide and the 100-unit bar is 37.5 px tall.
  ui->SetScreenSize({1280, 720});  // turned to landscape
  Frames(1);
  const glm::vec4 b = bar->ScreenBounds();
  EXPECT_NEAR(b.x, 0, 1e-3);
  EXPECT_NEAR(b.z, 1280, 1e-3);
  EXPECT_NEAR(b.w, 720, 1e-3);
  EXPECT_NEAR(b.w - b.y, 100 * 720.f / 1920.f, 1e-3);
}

TEST_F(UiTest, ChildrenFollowTheirParentsScaleAndTurnAboutItsPivot) {
  Screen(R"({"name": "Panel", "transform": {"scale": [0.5, 0.5, 1]},
             "components": [{"type": "RectTransform", "size": [400, 400]}],
             "children": [{"name": "Child", "components": [{"type": "RectTransform", "anchor": [1, 0.5],
                           "pivot": [1, 0.5], "size": [100, 100]}]}]})");
  ui->Layout();
  auto* child = Find<RectTransform>("Child");
  // The panel is 200 px wide on screen about the middle (540, 960); the child sits on its right edge.
  glm::vec4 b = child->ScreenBounds();
  EXPECT_NEAR(b.x, 590, 1e-3);
  EXPECT_NEAR(b.z, 640, 1e-3);
  EXPECT_NEAR(child->Size().x, 100, 1e-5);  // its own size stays in canvas units

  // A quarter turn counter-clockwise brings the right edge to the top.
  engine->Find("Panel")->transform().SetLocalEulerAngles({0, 0, 90});
  ui->Layout();
  b = child->ScreenBounds();
  // The child was 50 px wide and centred on y 960, so after the turn it is centred on x 540
  // (515..565) and hangs from the panel's top edge, 960 - 100 = 860, down to 910.
  EXPECT_NEAR(b.x, 515, 1e-2);
  EXPECT_NEAR(b.z, 565, 1e-2);
  EXPECT_NEAR(b.y, 860, 1e-2);
  EXPECT_NEAR(b.w, 910, 1e-2);
}

TEST_F(UiTest, InactiveAndCanvaslessElementsAreNotLaidOut) {
  Screen(R"({"name": "Shown", "components": [{"type": "RectTransform"}]},
            {"name": "Off", "active": false, "components": [{"type": "RectTransform"}]})");
  Build(R"({"name": "Loose", "components": [{"type": "RectTransform"}]})");
  ui->Layout();
  EXPECT_TRUE(Find<RectTransform>("Shown")->IsLaidOut());
  engine::GameObject* off = nullptr;
  // Off is inactive, so it is picked out of the full object list by name instead of through Find.
  // Entries are tested for null before they are read.
  for (auto& go : engine->Objects())
    if (go && go->Name() == "Off") off = go.get();
  EXPECT_FALSE(off->GetComponent<RectTransform>()->IsLaidOut());
  EXPECT_FALSE(Find<RectTransform>("Loose")->IsLaidOut());

  engine->Find("Canvas")->SetActive(false);
  ui->Layout();
  for (auto& go : engine->Objects())
    if (go && go->Name() == "Shown") {
      EXPECT_FALSE(go->GetComponent<RectTransform>()->IsLaidOut());
    }
}

// The layout keeps what it found on each element between passes; a component added
// or destroyed since, or a new element where a freed one was, is seen by the next.
TEST_F(UiTest, ComponentsAddedOrDestroyedBetweenLayoutsAreFound) {
  // The panel has no RectTransform at first, so it groups the box over the whole canvas.
  Screen(R"({"name": "Panel", "children": [{"name": "Box", "components": [{"type": "RectTransform",
             "anchor": [0, 0], "pivot": [0, 0], "anchoredPosition": [10, 20], "size": [100, 100]}]}]})");
  ui->Layout();
  auto* box = Find<RectTransform>("Box");
  EXPECT_NEAR(box->ScreenBounds().x, 10, 1e-3);
  EXPECT_EQ(ui->ButtonAt({50, 50}), nullptr);

  engine::GameObject* panel = engine->Find("Panel");
  auto* panelRect = panel->AddComponent<RectTransform>();
  panelRect->SetAnchor({0, 0});
  panelRect->SetPivot({0, 0});
  panelRect->SetAnchoredPosition({200, 300});
  panelRect->SetSizeDelta({400, 400});
  auto* button = engine->Find("Box")->AddComponent<engine::ui::Button>();
  ui->Layout();
  EXPECT_TRUE(panelRect->IsLaidOut());
  EXPECT_NEAR(box->ScreenBounds().x, 210, 1e-3);
  EXPECT_EQ(ui->ButtonAt({250, 350}), button);

  engine->Destroy(panelRect);
  engine->Destroy(button);
  Frames(1);  // both go at the end of the frame
  ui->Layout();
  EXPECT_NEAR(box->ScreenBounds().x, 10, 1e-3);
  EXPECT_EQ(ui->ButtonAt({50, 50}), nullptr);

  // A new element in place of a freed one, which the allocator may give the same address.
  engine->DestroyImmediate(engine->Find("Box"));
  engine::GameObject* next = engine->CreateGameObject("Next", &panel->transform());
  auto* nextRect = next->AddComponent<RectTransform>();
  nextRect->SetAnchor({0, 0});
  nextRect->SetPivot({0, 0});
  nextRect->SetAnchoredPosition({30, 40});
  ui->Layout();
  ASSERT_TRUE(nextRect->IsLaidOut());
  EXPECT_NEAR(nextRect->ScreenBounds().x, 30, 1e-3);
  EXPECT_NEAR(nextRect->ScreenBounds().y, 40, 1e-3);
}

TEST_F(UiTest, WorldCanvasStandsAtItsObjectFacingTheCamera) {
  // Camera at the origin looking down +Z (the view flips z, as a camera does); the
  // canvas 10 units ahead is seen in the middle of the window.
  engine::ui::WorldCamera camera;
  camera.view = glm::lookAt(glm::vec3(0, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
  camera.projection = glm::perspective(glm::radians(60.f), 1080.f / 1920.f, 0.1f, 100.f);
  Build(R"({"name": "Counter", "transform": {"position": [0, 0, 10]},
            "components": [{"type": "Canvas", "renderMode": "World", "worldSize": [200, 100], "worldScale": 0.01}],
            "children": [{"name": "Label", "components": [{"type": "RectTransform", "stretch": true},
                                                          {"type": "Text", "text": "10"}]}]})");
  ui->Layout();
  auto* label = Find<RectTransform>("Label");
  EXPECT_FALSE(label->IsLaidOut()) << "no camera: laid out but not on screen";
  EXPECT_NEAR(label->Size().x, 200, 1e-4);

  // The callback reads the local camera by reference, so that variable has to outlive the layout
  // passes below.
  ui->SetCamera([&] { return std::optional(camera); });
  ui->Layout();
  ASSERT_TRUE(label->IsLaidOut());
  const glm::vec2 centre = label->ScreenCenter();
  EXPECT_NEAR(centre.x, 540, 0.5);
  EXPECT_NEAR(centre.y, 960, 0.5);
  // 2 world units wide at 10 units away: 2 / (2 * 10 * tan 30deg * aspect) of the window width.
  const float expectedWidth = 1080.f * 2.f / (2.f * 10.f * std::tan(glm::radians(30.f)) * 1080.f / 1920.f);
  const glm::vec4 b = label->ScreenBounds();
  EXPECT_NEAR(b.z - b.x, expectedWidth, 1.0);
  EXPECT_NEAR((b.w - b.y) * 2, b.z - b.x, 1.0) << "square pixels: the canvas is not stretched";

  // Moved behind the camera it leaves the screen.
  engine->Find("Counter")->transform().SetPosition({0, 0, -10});
  ui->Layout();
  EXPECT_FALSE(label->IsLaidOut());
}

struct AuthoringError {
  const char* component;
  const char* field;
};

class AuthoringErrors : public UiTest, public ::testing::WithParamInterface<AuthoringError> {};

// Building the screen must throw a ContentError whose message holds the field's name. Reaching
// FAIL means nothing was thrown; another exception type is not caught here and fails the test
// through GoogleTest.
TEST_P(AuthoringErrors, NameTheField) {
  const AuthoringError& c = GetParam();
  try {
    Screen(std::string(R"({"name": "E", "components": [)") + c.component + "]}");
    FAIL() << "expected a content error for " << c.component;
  } catch (const engine::ContentError& e) {
    EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
  }
}

// Makes GoogleTest print the field name instead of the raw bytes of the struct. It sits in the
// struct's own namespace so that argument-dependent lookup finds it.
void PrintTo(const AuthoringError& c, std::ostream* os) { *os << c.field; }

// The rows cover an unknown shape, texture and alignment, a fill of 1.5 above the limit of 1, an
// anchor with one number instead of two, and a misspelt key, which must be reported and not
// ignored.
INSTANTIATE_TEST_SUITE_P(Fields, AuthoringErrors,
                         ::testing::Values(AuthoringError{R"({"type": "Image", "shape": "Star"})", "shape"},
                                           AuthoringError{R"({"type": "Image", "texture": "Moon"})", "texture"},
                                           AuthoringError{R"({"type": "Image", "fillAmount": 1.5})", "fillAmount"},
                                           AuthoringError{R"({"type": "Text", "align": "Justified"})", "align"},
                                           AuthoringError{R"({"type": "RectTransform", "anchor": [0.5]})", "anchor"},
                                           AuthoringError{R"({"type": "Button", "interactible": true})",
                                                          "interactible"}),
                         [](const ::testing::TestParamInfo<AuthoringError>& info) {
                           return testing_support::CaseName(std::to_string(info.index) + " " + info.param.field);
                         });

}  // namespace
