// The level designer's view over a real level of the game: what it marks, that it
// comes and goes with the toggle and follows the game across a restart.
#include <algorithm>

#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "game/app/DebugView.h"
#include "game/core/LevelController.h"
#include "game/core/LevelLogic.h"
#include "game/fight/CheckPlayersField.h"
#include "game/fight/CrowdController.h"
#include "game/light/SniperInspect.h"
#include "tests/game/app/GameContentFixture.h"

namespace {

class DebugViewIntegration : public game_testing::GameContentTest {
 protected:
  // The forced level is static and outlives the test, so its old value is saved before it is
  // overwritten. It has to be set before the scene loads, because the level is built during the
  // frames that follow.
  DebugViewIntegration() : forcedBefore(LevelController::ForcedLevel) {
    engine->SetDataPath(content.Path());
    LevelController::ForcedLevel = 2;  // a level with an enemy crowd, snipers and the finish
    engine->Scenes().LoadBuildSettings();
    engine->Scenes().LoadSceneNow(0);
    UntilLevelBuilt();
    view = &DebugView::Install(*engine);
  }
  ~DebugViewIntegration() override { LevelController::ForcedLevel = forcedBefore; }

  // The start-up scene hands over to the game, which builds its level in its first frame.
  void UntilLevelBuilt() {
    // A CrowdController in the scene is the sign that the level stands, so the forced level must
    // contain one. The cap of 600 frames turns a level that never builds into failed assertions
    // instead of a hang.
    for (int i = 0; i < 600 && !engine->FindObjectOfType<CrowdController>(); ++i) Frames(1);
  }

  // Kinds of mark are told apart by tint alone, compared exactly, so two kinds sharing a color
  // would be counted together. Empty entries are skipped.
  int Count(glm::vec4 color) const {
    return static_cast<int>(std::count_if(view->Markers().begin(), view->Markers().end(), [&](const auto& m) {
      return m && m->template GetComponent<engine::MeshRenderer>()->Tint() == color;
    }));
  }
  // The mark's local scale is compared with the full size of the box. Position and scale may
  // differ by less than 1e-4 to allow for float rounding, while the tint must match exactly.
  bool HasMarkAt(glm::vec3 center, glm::vec3 size, glm::vec4 color) const {
    for (const auto& m : view->Markers())
      if (m && m->GetComponent<engine::MeshRenderer>()->Tint() == color &&
          glm::length(m->transform().Position() - center) < 1e-4f &&
          glm::length(m->transform().LocalScale() - size) < 1e-4f)
        return true;
    return false;
  }
  // Searches all the engine's objects rather than the view's own list, so it also finds a mark the
  // view has forgotten but not destroyed.
  int Named(const std::string& name) const {
    int n = 0;
    for (const auto& o : engine->Objects())
      if (o && o->Name() == name) ++n;
    return n;
  }

  // Empty when no level was forced before, and restoring it brings that state back too.
  std::optional<int32_t> forcedBefore;
  DebugView* view = nullptr;
};

TEST_F(DebugViewIntegration, HiddenUntilToggledThenMarksEveryPartOfTheLevelAndGoesAway) {
  // These frames give the view the chance to make something while hidden, so the checks below mean
  // more than that it starts empty.
  Frames(2);
  EXPECT_FALSE(view->Shown());
  EXPECT_TRUE(view->Markers().empty());
  EXPECT_EQ(Named("DebugView Mark"), 0);
  EXPECT_EQ(view->FiguresText(), nullptr);

  view->Toggle();
  Frames(1);
  ASSERT_TRUE(view->Shown());
  auto crowds = engine->FindObjectsOfType<CrowdController>();
  auto fields = engine->FindObjectsOfType<CheckPlayersField>();
  auto snipers = engine->FindObjectsOfType<Enemy::SniperInspect>();
  auto* logic = engine->FindObjectOfType<LevelLogic>();
  // Without these the loops below would pass over empty lists and prove nothing.
  ASSERT_FALSE(crowds.empty());
  ASSERT_FALSE(fields.empty());
  ASSERT_FALSE(snipers.empty());
  ASSERT_NE(logic, nullptr);
  for (CrowdController* crowd : crowds)
    EXPECT_TRUE(HasMarkAt(crowd->Gizmo().center, crowd->Gizmo().size, DebugView::CrowdTriggerColor));
  for (CheckPlayersField* field : fields)
    EXPECT_TRUE(HasMarkAt(field->Gizmo().center, field->Gizmo().size, DebugView::PlayersFieldColor));
  EXPECT_EQ(Count(DebugView::SniperZoneColor), static_cast<int>(snipers.size()));
  EXPECT_EQ(Count(DebugView::SpawnPointColor), logic->PointsHolder()->transform().ChildCount());
  // Keeps the spawn point comparison above from holding merely as 0 equals 0.
  EXPECT_GT(logic->PointsHolder()->transform().ChildCount(), 0);
  // Gather lists the marks afresh from the engine, so a mark missing from or surplus in the view
  // shows up even where no check by color covers it.
  EXPECT_EQ(view->Markers().size(), DebugView::Gather(*engine).size());
  EXPECT_EQ(Named("DebugView Mark"), static_cast<int>(view->Markers().size()));
  ASSERT_NE(view->FiguresText(), nullptr);

  view->Toggle();
  Frames(1);
  EXPECT_FALSE(view->Shown());
  EXPECT_TRUE(view->Markers().empty());
  EXPECT_EQ(Named("DebugView Mark"), 0);
  EXPECT_EQ(Named("DebugView Figures"), 0);
  EXPECT_EQ(view->transform().ChildCount(), 0) << "every object the view made is gone";
}

TEST_F(DebugViewIntegration, TheTextReadsTheFiguresOfTheLastDrawnFrame) {
  view->SetShown(true);
  engine::TimeState& clock = engine->Clock();
  // The clock is filled in by hand because no frame is drawn here. 0.0334 seconds must read as
  // 33.4 ms.
  clock.drawnFrameSeconds = 0.0334f;
  clock.ticksPerDrawnFrame = 2;
  clock.drawnFrameCount = 41;
  Frames(1);
  const std::string text = view->FiguresText()->GetText();
  EXPECT_NE(text.find("frame 33.4 ms"), std::string::npos) << text;
  EXPECT_NE(text.find("ticks per frame 2"), std::string::npos) << text;
  EXPECT_NE(text.find("draw calls 0"), std::string::npos) << text << "\n(headless: nothing drawn)";

  // A headless run can only show zero draw calls, so other counts are checked by handing made-up
  // figures straight to the formatter.
  engine::RenderStats stats;
  stats.drawCalls = 57;
  stats.triangles = 12345;
  const std::string figures = DebugView::FrameFigures(clock, stats);
  EXPECT_NE(figures.find("draw calls 57"), std::string::npos) << figures;
  EXPECT_NE(figures.find("triangles 12345"), std::string::npos) << figures;
}

TEST_F(DebugViewIntegration, AMarkFollowsALevelRestartAndAMovedTrigger) {
  view->SetShown(true);
  Frames(1);
  // The restart loads the same forced level, so the same number of marks is expected afterwards.
  const size_t marks = view->Markers().size();
  engine->Scenes().LoadSceneNow(engine->Scenes().BuildIndexOf("Game"));  // the restart: a fresh load
  UntilLevelBuilt();
  Frames(1);
  // The view was not shown again after the load, so it has to survive the scene change with its
  // state.
  EXPECT_TRUE(view->Shown());
  EXPECT_EQ(view->Markers().size(), marks);
  EXPECT_EQ(Named("DebugView Mark"), static_cast<int>(marks)) << "no mark left behind by the old level";

  CrowdController* crowd = engine->FindObjectOfType<CrowdController>();
  ASSERT_NE(crowd, nullptr);
  crowd->transform().SetPosition(crowd->transform().Position() + glm::vec3(0, 0, 5));
  Frames(1);
  // The gizmo is read again after the move. A mark left at the old place would be 5 units off
  // along z, far beyond the tolerance.
  EXPECT_TRUE(HasMarkAt(crowd->Gizmo().center, crowd->Gizmo().size, DebugView::CrowdTriggerColor));
}

}  // namespace
