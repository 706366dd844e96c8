#include "tests/game/ui/ScreensFixture.h"

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSubsystem.h"
#include "engine/platform/Haptics.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiTesting.h"
#include "game/core/Core.h"
#include "game/core/Level.h"
#include "game/core/LevelController.h"
#include "game/services/AudioManager.h"
#include "game/services/ServicesRegistration.h"
#include "game/ui/ScreenRegistration.h"
#include "game/ui/UISupport.h"
#include "tests/engine/audio/AudioTestSupport.h"

namespace screens_test {

// ---------------------------------------------------------------- the level stand-in

void LevelStandIn::OnEnable() {
  EventManager::AddListener(CustomEventType::OnBuy, this, &LevelStandIn::OnBuy);
  EventManager::AddListener(CustomEventType::OnGameplayStart, this, &LevelStandIn::OnGameplayStart);
}

void LevelStandIn::OnDisable() {
  EventManager::RemoveListener(CustomEventType::OnBuy, this, &LevelStandIn::OnBuy);
  EventManager::RemoveListener(CustomEventType::OnGameplayStart, this, &LevelStandIn::OnGameplayStart);
}

void LevelStandIn::Start() {
  UI::SetGameTimeScale(0.f);  // the level waits frozen until play starts
  SetCrowd(startingCrowd);
}

// Brings the list to `count` from either side: from 5 to 3 it destroys the last two, from 3 to 4
// it creates one child. The count must not be negative. The change event is raised even if the
// size was already right, but without a players controller nothing happens at all.
void LevelStandIn::SetCrowd(int count) {
  PlayersController* players = PlayersController::Instance();
  if (!players) return;
  auto& list = players->GlobalPlayers;
  while (static_cast<int>(list.size()) > count) {
    // Destroyed before the pop, as the list entry is what leads to the object.
    gameObject().GetEngine().Destroy(list.back().Get());
    list.pop_back();
  }
  while (static_cast<int>(list.size()) < count)
    list.emplace_back(gameObject().GetEngine().CreateGameObject("Member", &transform()));
  EventManager::TriggerEvent(CustomEventType::OnPlayerChange, EventPayload{{"quantyti", int32_t{count}}});
}

// One purchase is one member: a crowd of 3 becomes 4, and the change event follows within the same
// call.
void LevelStandIn::OnBuy(const EventPayload*) { SetCrowd(PlayersController::Instance()->Count() + 1); }

void LevelStandIn::OnGameplayStart(const EventPayload*) { UI::SetGameTimeScale(1.f); }

// ---------------------------------------------------------------- the fixture

ScreensTest::ScreensTest() {
  auto& r = engine->Registry();
  engine::RegisterUiComponents(r);
  RegisterScreenComponents(r);
  RegisterServicesComponents(r);
  r.Register<EventManager>();
  r.Register<SaveManager>();
  r.Register<Core>();
  r.Register<LevelController>();
  r.Register<PlayersController>();
  r.Register<LevelStandIn>();
  // The leading colons are needed: inside this class, plain Level means the fixture's own method.
  r.Register<::Level>();

  // This test's files first (the scene, the sounds, a plain light), then the game's content.
  engine->Resources().SetRoots({content.Path(), STAMPEDE_SOURCE_CONTENT_DIR});
  // Saves land in the test's own temporary folder, apart from the game's content.
  engine->SetDataPath(content.Path() / "data");
  engine->Add<engine::AudioSubsystem>(engine::AudioSettings{.silent = true});
  ui = &engine->Add<engine::ui::UiSystem>();
  ui->SetScreenSize({1080, 1920});
  // The haptics switch is shared by the whole process, so it is set here and again in the
  // destructor; otherwise a test that turns it off would change the next one.
  engine::Haptics::Shared().SetHapticsEnabled(true);

  // Long enough to be still playing when a test looks, at any time scale.
  for (const char* id : {"button", "buy", "victory"}) {
    // 24000 samples at 8000 a second make 3 seconds of tone.
    auto wav = audiotest::Wav({.sampleRate = 8000}, audiotest::Sine(8000 * 3, 8000, 440.0));
    content.Write(std::string("Audio/Sounds/NotCaching/") + id + ".wav", std::string(wav.begin(), wav.end()));
  }
  // The on-screen light is the light's own business; here it is a plain lamp housing.
  content.Write("Prefabs/UI/TrafficLight.json",
                R"({"name": "TrafficLight", "components": [{"type": "RectTransform", "stretch": true},
                    {"type": "Image", "color": [0.1, 0.1, 0.13, 0.9]}]})");
  // The level is the only scene listed, so it has index 0, which LoadLevel relies on.
  content.Write("Scenes/build.json", R"({"scenes": ["Level"]})");

  // The payload is copied because the list outlives the call; an event raised without one is
  // stored with an empty payload.
  EventManager::SetObserver([this](CustomEventType type, const EventPayload* payload) {
    events.push_back({type, payload ? *payload : EventPayload{}});
  });
}

ScreensTest::~ScreensTest() {
  // The observer holds a pointer to this fixture, so it must be gone before the fixture is.
  EventManager::SetObserver(nullptr);
  engine::Haptics::Shared().SetHapticsEnabled(true);
}

// A negative price leaves the authored one in place. A price of 10 adds an override that sets
// `_price` to 10 on the shop's component, inside the screens prefab entry.
void ScreensTest::LoadLevel(int startingCrowd, int price) {
  std::string overrides;
  if (price >= 0)
    overrides = R"(, "overrides": {"ShopScreen:UIShopScreen": {"_price": )" + std::to_string(price) + "}}";
  content.Write("Scenes/Level.json", R"({"objects": [
    {"name": "Core", "components": [{"type": "Core"}, {"type": "SaveManager"}, {"type": "AudioManager"}]},
    {"name": "Systems", "components": [{"type": "EventManager"}, {"type": "LevelController"},
      {"type": "PlayersController"}, {"type": "LevelStandIn", "startingCrowd": )" +
                                         std::to_string(startingCrowd) + R"(}]},
    {"name": "Course", "components": [{"type": "Level", "_startPoint": {"ref": "Start"}, "_endPoint": {"ref": "End"}}],
     "children": [{"name": "Start", "transform": {"position": [0, 0, 10]}},
                  {"name": "End", "transform": {"position": [0, 0, 110]}}]},
    {"prefab": "Prefabs/UI/Screens")" + overrides +
                                         R"(}
  ]})");
  // The scene file has just been rewritten under the same name, so a cached copy would bring back
  // the old crowd or price.
  engine->Resources().ClearCache();
  // The scene list does not change between loads, so it is read on the first one only.
  if (loads++ == 0) engine->Scenes().LoadBuildSettings();
  engine->Scenes().LoadSceneNow(0);
}

// Rounds up to whole frames. The small subtraction keeps a product that lands a hair above a whole
// number from costing an extra frame: 0.6 s gives 36 and 1.2 s gives 72.
void ScreensTest::Seconds(float seconds) { Frames(static_cast<int>(std::ceil(seconds * 60.f - 1e-3f))); }

bool ScreensTest::Click(const std::string& button) { return engine::ui::ClickButton(button); }

bool ScreensTest::TapStart() {
  const auto at = engine::ui::ButtonCenter("StartButton");
  if (!at) return false;
  const int before = Raised(CustomEventType::OnGameplayStart);
  engine::ui::TapAt(*at);
  // Judged by the event and not by the tap, so a tap that lands but starts nothing is false.
  return Raised(CustomEventType::OnGameplayStart) > before;
}

// Looks up each name from the object found for the one before, so "WinScreen/Glow" is two steps.
// This tells apart names that recur, such as LevelCaption under several screens. A missing step
// throws with the whole path, so callers need no null check.
engine::GameObject& ScreensTest::At(const std::string& path) {
  engine::GameObject* root = engine->Find("Screens");
  if (!root) throw std::runtime_error("no screens in the scene");
  engine::Transform* t = &root->transform();
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    std::string name = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    t = t->Find(name);
    if (!t) throw std::runtime_error("no object '" + path + "' below the screens");
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return t->gameObject();
}

float ScreensTest::Scale(const std::string& path) { return At(path).transform().LocalScale().x; }

std::string ScreensTest::TextOf(const std::string& path) {
  auto* text = At(path).GetComponent<engine::ui::Text>();
  return text ? text->GetText() : "<no text>";
}

// Looks at the image alone: an image in a closed panel still counts as drawn.
bool ScreensTest::Drawn(const std::string& imagePath) {
  auto* image = At(imagePath).GetComponent<engine::ui::Image>();
  return image && image->Enabled();
}

SaveManager& ScreensTest::Save() {
  SaveManager* save = SaveManager::Instance();
  if (!save) throw std::runtime_error("no save manager");
  return *save;
}

LevelStandIn& ScreensTest::Level() {
  auto* level = engine->FindObjectOfType<LevelStandIn>();
  if (!level) throw std::runtime_error("no level");
  return *level;
}

int ScreensTest::Raised(CustomEventType type) const {
  int n = 0;
  for (const RaisedEvent& e : events) n += e.type == type;
  return n;
}

// Counts the audio manager's current sources by clip name and skips empty entries. With no audio
// manager the answer is 0.
int ScreensTest::SoundsPlaying(const std::string& id) {
  AudioManager* audio = AudioManager::Instance();
  if (!audio) return 0;
  int n = 0;
  for (const auto& source : audio->currentSoundSources)
    if (source && source->Clip() && source->Clip()->Name() == id) ++n;
  return n;
}

}  // namespace screens_test
