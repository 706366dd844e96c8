// Controllers and clips come from the resource store by resource path.
#include "engine/animation/AnimationAssets.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/ContentError.h"
#include "engine/core/Resources.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Loads animator controllers and clips through a ResourceStore rooted in a temporary content
// folder, and checks sharing, error messages and refused paths. The constructor sets the root and
// registers the loaders, so a test only has to write its JSON files and then load them by path
// without the extension. A controller names its clips, which are found under Animators/Clips.
// LoadError turns a ContentError into text that the tests can search.
class AnimationAssetsTest : public ::testing::Test {
 protected:
  AnimationAssetsTest() {
    _store.SetRoots({_content.Path()});
    RegisterAnimationLoaders(_store);
  }

  // The message of the ContentError a load throws, or "" when it loads.
  template <class T>
  std::string LoadError(const std::string& path) {
    // Catches ContentError alone; another exception type escapes and fails the test.
    try {
      _store.Load<T>(path);
    } catch (const ContentError& e) {
      return e.what();
    }
    return "";
  }

  // Declared before _store, so it is built first and destroyed last.
  testing_support::TempDir _content;
  ResourceStore _store;
};

constexpr const char* kWave = R"({"tracks": {"UpperArm.R": {"rotation": [[0, 0, 0, 0], [0.5, 0, 0, -150]]}}})";
// Both states name the same clip, which lets a test see whether it is loaded once or twice.
constexpr const char* kWaver = R"({
  // authored files may carry comments
  "parameters": [{"name": "Wave", "type": "trigger"}],
  "states": [{"name": "Stand", "clip": "Wave"}, {"name": "Waving", "clip": "Wave"}],
  "transitions": [{"from": "Any", "to": "Waving", "conditions": [{"parameter": "Wave", "mode": "trigger"}]}]
})";

TEST_F(AnimationAssetsTest, LoadsAControllerAndItsClipsOnceByResourcePath) {
  _content.Write("Animators/Clips/Wave.json", kWave);
  _content.Write("Animators/Waver.json", kWaver);

  auto controller = _store.Load<AnimatorController>("Animators/Waver");
  ASSERT_TRUE(controller);
  EXPECT_EQ(controller->Path(), "Animators/Waver");
  ASSERT_EQ(controller->States().size(), 2u);
  // Both states share one loaded clip, and a second load is the cached controller.
  EXPECT_EQ(controller->States()[0].clip, controller->States()[1].clip);
  // The clip reached through the controller is the one the store hands out for its full path, so
  // both ways share one cache entry.
  EXPECT_EQ(controller->States()[0].clip, _store.Load<AnimationClip>("Animators/Clips/Wave"));
  EXPECT_EQ(_store.Load<AnimatorController>("Animators/Waver"), controller);
  EXPECT_EQ(controller->States()[0].clip->Name(), "Wave");
}

TEST_F(AnimationAssetsTest, MissingOrBrokenFilesAreErrorsThatNameThePath) {
  _content.Write("Animators/Broken.json", "{ \"states\": [ ");
  _content.Write("Animators/NeedsAClip.json", R"({"states": [{"name": "A", "clip": "Gone"}]})");
  // The file is valid JSON, so it is the track name Wing that has to be refused.
  _content.Write("Animators/Clips/Bad.json", R"({"tracks": {"Wing": {"rotation": [[0, 0, 0, 0]]}}})");
  _content.Write("Animators/UsesBad.json", R"({"states": [{"name": "A", "clip": "Bad"}]})");
  // This name would lead back to the existing Bad clip. The error expected below is at
  // states[0].clip, not tracks.Wing, so the name itself is refused.
  _content.Write("Animators/ClipInAFolder.json", R"({"states": [{"name": "A", "clip": "../Clips/Bad"}]})");

  struct Row {
    const char* path;
    const char* mentions;
  };
  // Each error must name the controller that was asked for and the spot at fault, even when that
  // spot lies in a clip, as with UsesBad.
  for (Row row : {Row{"Animators/Nowhere", "not found"}, Row{"Animators/Broken", "not valid JSON"},
                  Row{"Animators/NeedsAClip", "states[0].clip"}, Row{"Animators/UsesBad", "tracks.Wing"},
                  Row{"Animators/ClipInAFolder", "states[0].clip"}}) {
    // An unexpected success gives "", in which neither search finds anything.
    std::string error = LoadError<AnimatorController>(row.path);
    EXPECT_NE(error.find(row.path), std::string::npos) << error;
    EXPECT_NE(error.find(row.mentions), std::string::npos) << error;
  }
  std::string error = LoadError<AnimationClip>("Animators/Clips/Bad");
  EXPECT_NE(error.find("Animators/Clips/Bad"), std::string::npos) << error;
  EXPECT_NE(error.find("tracks.Wing"), std::string::npos) << error;
}

TEST_F(AnimationAssetsTest, PathsLeavingTheContentFolderAreRefused) {
  // A real controller beside the content folder that a crafted path could reach.
  fs::path outside = _content.Path().parent_path() / (_content.Path().filename().string() + "-outside.json");
  // Valid content, so a refusal cannot come from the file's text.
  std::ofstream(outside) << kWaver;
  _content.Write("Animators/Clips/Wave.json", kWave);
  _content.Write("Animators/Waver.json", kWaver);
  fs::path outsideNoExtension = outside;
  // Resource paths carry no extension, so the crafted ones must not either, or they would miss the
  // file for that reason alone.
  outsideNoExtension.replace_extension();

  // A climb out of the folder, an absolute path, a "." segment and a backslash. Animators/./Waver
  // leads to a file that exists, so it is refused for its spelling.
  for (std::string path : {"../" + outsideNoExtension.filename().string(), outsideNoExtension.string(),
                           std::string("Animators/./Waver"), std::string("Animators\\Waver")}) {
    EXPECT_THROW(_store.Load<AnimatorController>(path), ContentError) << path;
  }
  EXPECT_TRUE(_store.Load<AnimatorController>("Animators/Waver")) << "an ordinary path still loads";
  // The file lies beside the temporary folder, not in it, so it is removed by hand.
  fs::remove(outside);
}

}  // namespace
}  // namespace engine
