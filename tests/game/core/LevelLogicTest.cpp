/*
 * Plays whole levels in an engine scene built from JSON: events go in through the EventManager,
 * and the tests read back the state, the countdown, the crowd and a list of the events heard. The
 * fixture registers the components, writes the content and hooks two observers; a test then calls
 * Load, which builds the scene, runs its first frame and fills the pointers the helpers use. Those
 * pointers are null until then, so Load comes first in a test. A frame is a sixtieth of a second
 * of game time, scaled by the time scale.
 */
#include "game/core/LevelLogic.h"

#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/AnalyticsClient.h"
#include "game/core/EventManager.h"
#include "game/core/Level.h"
#include "game/core/LevelController.h"
#include "game/core/LevelTheme.h"
#include "game/core/LevelTimer.h"
#include "game/core/PlayersController.h"
#include "game/crowd/PlayerDeath.h"
#include "game/crowd/PlayerHealth.h"
#include "game/light/TrafficLights.h"
#include "game/services/AmplitudeManager.h"
#include "tests/support/EngineFixture.h"

using namespace testing_support;

namespace {

// A game scene with the level flow and nothing else: a crowd member is only hit
// points and a death, the level only a start point.
class LevelLogicTest : public EngineTest {
 protected:
  // The JSON names components by type, so the types are registered before a scene or prefab is
  // loaded. The observers go in here, ahead of Load, so that the events of the first frame are
  // caught too.
  LevelLogicTest() {
    auto& r = engine->Registry();
    r.Register<EventManager>();
    r.Register<LevelLogic>();
    r.Register<LevelTimer>();
    r.Register<LevelTheme>();
    r.Register<LevelController>();
    r.Register<PlayersController>();
    r.Register<Level>();
    r.Register<AmplitudeManager>();
    r.Register<UI::Traffic::TrafficLights>();
    r.Register<Player::PlayerHealth>();
    r.Register<Player::PlayerDeath>();
    input = &engine->Add<engine::InputSystem>();
    content.Write("Prefabs/Players/Player.json", R"({"name": "Player", "components": [
      {"type": "PlayerHealth", "_maxHp": 100},
      {"type": "PlayerDeath", "_playerHealt": {"ref": ".:PlayerHealth"}}]})");
    content.Write("Prefabs/Levels/Level_1.json", R"({"name": "Level_1",
      "components": [{"type": "Level", "_startPoint": {"ref": "Start"}}],
      "children": [{"name": "Start", "transform": {"position": [0, 0, 5]}}]})");
    // The countdown is two seconds, or 120 frames, and a light phase lasts one to three seconds.
    // The frame counts in the tests are chosen around these limits.
    content.Write("StaticData/Level_1.json",
                  R"({"fogColorGround": [1, 1, 1], "fogColorCamera": [1, 1, 1], "timerDurationSeconds": 2,
                      "minGreenTime": 2, "maxGreenTime": 3, "minRedTime": 1, "maxRedTime": 2,
                      "twoStarShare": 0.5, "threeStarShare": 0.8})");
    content.Write("Scenes/build.json", R"({"scenes": ["Game"]})");
    engine::AnalyticsClient::SetObserver([this](const engine::LoggedEvent& e) { analytics.push_back(e.name); });
    EventManager::SetObserver([this](CustomEventType type, const EventPayload* p) {
      std::string entry = ToString(type);
      // The number is added only where the payload carries one, so a crowd change reads
      // OnPlayerChange=2 while OnLose stays bare.
      if (p && p->Find<int32_t>("quantyti")) entry.append("=").append(std::to_string(p->GetInt("quantyti")));
      events.push_back(entry);
    });
  }
  // Both observers capture this fixture; left in place, they would be called on a destroyed object
  // by the next event.
  ~LevelLogicTest() override {
    EventManager::SetObserver(nullptr);
    engine::AnalyticsClient::SetObserver(nullptr);
  }

  // Builds the level on the first frame, with `start` members and room for `max`.
  void Load(int start, int max = 5) {
    // Six children, P1 to P6, at x = 1 to 6 relative to their holder. The comma goes in front of
    // each but the first, which keeps the JSON valid.
    std::string points;
    for (int i = 1; i <= 6; ++i)
      points += std::string(i > 1 ? "," : "") + R"({"name": "P)" + std::to_string(i) +
                R"(", "transform": {"position": [)" + std::to_string(i) + ", 0, 0]}}";
    content.Write("Scenes/Game.json", R"({"objects": [
      {"name": "Systems", "components": [
        {"type": "EventManager"}, {"type": "LevelController", "_numberLevels": 1}, {"type": "PlayersController"},
        {"type": "LevelTimer"}, {"type": "TrafficLights"}, {"type": "AmplitudeManager"},
        {"type": "LevelLogic", "_levelTimer": {"ref": ".:LevelTimer"}, "_pointsHolder": {"ref": "/Points"},
         "_trafficLight": {"ref": ".:TrafficLights"}, "_playerController": {"ref": ".:PlayersController"},
         "_startPlayersValue": )" + std::to_string(start) +
                                          R"(, "_maxPlayers": )" + std::to_string(max) + R"(}]},
      {"name": "Points", "children": [)" + points +
                                          "]}]}");
    // The scene list is read before index 0 can be loaded, and one frame runs so that the set-up
    // is done before the pointers are looked up.
    engine->Scenes().LoadBuildSettings();
    engine->Scenes().LoadSceneNow(0);
    Frames(1);
    logic = engine->FindObjectOfType<LevelLogic>();
    players = PlayersController::Instance();
    timer = engine->FindObjectOfType<LevelTimer>();
    light = engine->FindObjectOfType<UI::Traffic::TrafficLights>();
  }
  std::vector<glm::vec3> Positions() {
    std::vector<glm::vec3> out;
    for (auto* p : players->Live()) out.push_back(p->transform().Position());
    return out;
  }
  // Not a spawn by the logic: the test makes this one itself, at z = 20, and hands it over with
  // OnAddPlayer.
  engine::GameObject* Waiting(const std::string& name) {
    auto tpl = engine->Resources().Load<engine::Template>("Prefabs/Players/Player");
    auto* go = engine->Instantiate(*tpl, {0, 0, 20}, glm::quat(1, 0, 0, 0));
    go->SetName(name);
    return go;
  }
  // 9999 against 100 hit points kills in one hit, and the events of the death have been raised by
  // the time this returns.
  void Kill(engine::GameObject* p) { p->GetComponent<Player::PlayerHealth>()->TakeDamage(9999); }

  engine::InputSystem* input;
  LevelLogic* logic = nullptr;
  PlayersController* players = nullptr;
  LevelTimer* timer = nullptr;
  UI::Traffic::TrafficLights* light = nullptr;
  std::vector<std::string> events;
  std::vector<std::string> analytics;
};

TEST_F(LevelLogicTest, SetUpFreezesTimeAndSpawnsAtTheStartPoint) {
  Load(3);
  // Nothing has started the level yet, so game time stands still and the countdown still shows its
  // full two seconds.
  EXPECT_EQ(engine::Time::TimeScale(), 0.f);
  EXPECT_EQ(logic->State(), GameState::START);
  EXPECT_EQ(events, (std::vector<std::string>{"OnPlayerChange=1", "OnPlayerChange=2", "OnPlayerChange=3"}));
  // The holder moved to (0, 0, 5); point 0 is the holder itself.
  EXPECT_EQ(Positions(), (std::vector<glm::vec3>{{1, 0, 5}, {2, 0, 5}, {3, 0, 5}}));
  EXPECT_FALSE(timer->IsRunning());
  EXPECT_FLOAT_EQ(timer->Remaining(), 2.f);
}

TEST_F(LevelLogicTest, AnEmptyCrowdCanStartAndLosesOnlyByTime) {
  Load(0);
  EXPECT_TRUE(events.empty());
  EventManager::TriggerEvent(CustomEventType::OnGameplayStart);
  EXPECT_EQ(logic->State(), GameState::GAMEPLAY);
  EXPECT_EQ(engine::Time::TimeScale(), 1.f);
  // One second of the two: a crowd that was empty from the start has not counted as lost. The next
  // 70 frames make 130, past the 120 at which the time runs out.
  Frames(60);
  EXPECT_EQ(std::count(events.begin(), events.end(), "OnLose"), 0);
  Frames(70);
  EXPECT_EQ(std::count(events.begin(), events.end(), "OnLose"), 1);
  EXPECT_EQ(logic->State(), GameState::END);
  EXPECT_FALSE(timer->IsRunning());
}

TEST_F(LevelLogicTest, PurchasesStopAtTheLimitAndJoinsUseNoSpawnPoint) {
  Load(2, 4);
  for (int i = 0; i < 3; ++i)
    EventManager::TriggerEvent(CustomEventType::OnAddPlayer,
                               EventPayload{{"gameObject", engine::Ref<engine::GameObject>(Waiting("W"))}});
  EXPECT_EQ(players->Count(), 5);
  // The start members took points 1 and 2 and the joins took none, so this purchase lands on point
  // 3. Five members already exceed the limit of 4, but three of them joined and do not count
  // against it.
  EventManager::TriggerEvent(CustomEventType::OnBuy);
  EXPECT_EQ(players->Count(), 6);
  EXPECT_EQ(Positions().back(), glm::vec3(3, 0, 5)) << "the third spawn point, after three joins";
  // The first of these is the fourth spawn and reaches the limit; the second adds nobody. Four
  // spawns and three joins make 7.
  EventManager::TriggerEvent(CustomEventType::OnBuy);
  EventManager::TriggerEvent(CustomEventType::OnBuy);
  EXPECT_EQ(players->Count(), 7) << "_maxPlayers 4 spawns, joins not counted";
}

TEST_F(LevelLogicTest, TheLastDeathLosesWithEverythingStopped) {
  Load(2);
  EventManager::TriggerEvent(CustomEventType::OnGameplayStart);
  // Drops the counts raised while spawning, so that the list compared below begins with the first
  // death.
  events.clear();
  // A copy of the list, so the first death does not shift the index of the second member.
  auto crowd = players->Live();
  Kill(crowd[0]);
  Kill(crowd[1]);
  EXPECT_EQ(events, (std::vector<std::string>{"OnPlayerChange=1", "OnPlayerChange=0", "OnLose"}));
  EXPECT_EQ(logic->State(), GameState::END);
  EXPECT_FALSE(timer->IsRunning());
  float left = timer->Remaining();
  // Longer than the whole countdown, so neither the time left nor the number of failure reports
  // may change after the loss.
  Frames(200);
  EXPECT_FLOAT_EQ(timer->Remaining(), left);
  EXPECT_EQ(std::count(analytics.begin(), analytics.end(), "level_failed"), 1);
}

// A listener of the crowd's count that changes it again (a death it causes) raises the
// new count inside the first dispatch; the listeners after it still read the first.
TEST_F(LevelLogicTest, ACountChangedInsideItsOwnNoticeLeavesTheLaterListenersTheirs) {
  Load(3);
  EventManager::TriggerEvent(CustomEventType::OnGameplayStart);
  auto crowd = players->Live();
  auto* bus = EventManager::Instance();
  ASSERT_NE(bus, nullptr);
  std::vector<int> seen;
  // This listener has to be added before the recording one. The first death leaves two, and it
  // answers with a second kill; that starts a dispatch for 1, in which it does nothing and the
  // other records 1. The outer dispatch then goes on and the other records 2.
  bus->eventDictionary[CustomEventType::OnPlayerChange].Add(&seen, [&](const EventPayload* p) {
    if (p->GetInt("quantyti") == 2) Kill(crowd[1]);
  });
  bus->eventDictionary[CustomEventType::OnPlayerChange].Add(
      &crowd, [&](const EventPayload* p) { seen.push_back(p->GetInt("quantyti")); });
  Kill(crowd[0]);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));  // the inner notice ends first
}

TEST_F(LevelLogicTest, AfterAWinNothingRunsOnAndASecondStartSendsNoSecondEvent) {
  Load(1);
  EventManager::TriggerEvent(CustomEventType::OnGameplayStart);
  EventManager::TriggerEvent(CustomEventType::OnGameplayStart);
  EXPECT_EQ(std::count(analytics.begin(), analytics.end(), "level_started"), 1);
  // Half a second of play, so the countdown is under way when the win comes.
  Frames(30);
  EventManager::TriggerEvent(CustomEventType::OnWin, EventPayload{{"playerValue", 1}});
  auto color = light->ColorType();
  float left = timer->Remaining();
  // The clock is set going by hand, so a time scale of zero cannot be what holds the timer and the
  // light. 400 frames outlast both the countdown and the longest light phase.
  engine::Time::SetTimeScale(1);
  Frames(400);
  EXPECT_FLOAT_EQ(timer->Remaining(), left);
  EXPECT_EQ(light->ColorType(), color);
  EXPECT_EQ(logic->State(), GameState::GAMEPLAY) << "a win leaves the state alone";
  EXPECT_EQ(std::count(analytics.begin(), analytics.end(), "level_completed"), 1);
}

TEST_F(LevelLogicTest, AFightStopsTheCountdownForTheRestOfTheRun) {
  Load(1);
  EventManager::TriggerEvent(CustomEventType::OnGameplayStart);
  Frames(30);
  // The fight comes with about 1.5 seconds left; the 300 frames after it are five seconds, enough
  // for an OnLose if the countdown had gone on.
  EventManager::TriggerEvent(CustomEventType::Fight);
  float left = timer->Remaining();
  Frames(300);
  EXPECT_FLOAT_EQ(timer->Remaining(), left);
  EXPECT_EQ(std::count(events.begin(), events.end(), "OnLose"), 0);
}

TEST_F(LevelLogicTest, RReloadsTheSceneWithTheSameLevel) {
  Load(2);
  // Counted from here, because Load has already loaded the scene once.
  int loads = engine->Scenes().LoadCount();
  // The old logic is freed by the reload and the allocator may give its address to the
  // new one: only the object's own number tells the two apart.
  const uint64_t before = logic->InstanceId();
  // The key is down for one frame, and the two frames after its release give the new scene time to
  // load and set itself up.
  input->PressKey(engine::Key::R);
  Frames(1);
  input->ReleaseKey(engine::Key::R);
  Frames(2);
  EXPECT_EQ(engine->Scenes().LoadCount(), loads + 1);
  auto* fresh = engine->FindObjectOfType<LevelLogic>();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh->InstanceId(), before);
  // The fresh scene spawns its own two members; with the old crowd carried over the count would be
  // four.
  EXPECT_EQ(fresh->LevelIndex(), 1);
  EXPECT_EQ(PlayersController::Instance()->Count(), 2);
}

}  // namespace
