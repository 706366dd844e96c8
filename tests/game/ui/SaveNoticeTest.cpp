/*
 * Checks that the notice's panel comes up when saves cannot be written and stays down when they
 * can, by building the save manager on a chosen folder before the notice and reading the panel two
 * frames later.
 */
#include "game/ui/SaveNotice.h"

#include "engine/core/GameObject.h"
#include "game/save/SaveManager.h"
#include "game/save/XmlSaveImplementation.h"
#include "tests/support/EngineFixture.h"

namespace {

using testing_support::EngineTest;

class SaveNoticeTest : public EngineTest {
 protected:
  // The shipped notice under a SaveManager whose data folder is `folder`.
  engine::GameObject* Start(const std::filesystem::path& folder) {
    engine->Registry().Register<UI::SaveNotice>();
    engine->CreateGameObject("Core")->AddComponent<SaveManager>(std::make_unique<XmlSaveImplementation>(folder));
    auto tpl = TemplateFrom("Prefabs/UI/SaveNotice", R"({"name": "SaveNotice", "components": [
      {"type": "SaveNotice", "_panel": {"ref": "Panel"}}], "children": [{"name": "Panel", "active": false}]})");
    engine::GameObject* notice = engine->Instantiate(*tpl);
    Frames(2);
    // Null when the notice has no child called Panel, so the tests assert on the pointer before
    // they read it.
    return notice->transform().Find("Panel") ? &notice->transform().Find("Panel")->gameObject() : nullptr;
  }
  testing_support::TempDir data;
};

TEST_F(SaveNoticeTest, StaysHiddenWhileSavesReachTheDisk) {
  engine::GameObject* panel = Start(data.Path());
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->ActiveSelf());
}

// A regular file where the data folder should be: nothing can be saved under it.
TEST_F(SaveNoticeTest, ShowsWhileTheDataFolderTakesNoFiles) {
  data.Write("blocked", "a file, not a folder");
  engine::GameObject* panel = Start(data.Path() / "blocked" / "data");
  ASSERT_NE(panel, nullptr);
  // The template authors the panel inactive, so it is up only if something turned it on during
  // those frames.
  EXPECT_TRUE(panel->ActiveSelf());
}

}  // namespace
