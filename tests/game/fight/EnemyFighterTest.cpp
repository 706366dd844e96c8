/*
 * Runs spawned fighters, one crowd enemy and a fight trigger through a few simulated frames and
 * checks what comes of them. The scene is built from templates, some written inline as JSON, then
 * a test calls a component or moves an object and reads the result back. Frame counts matter,
 * because a crossfade or a delayed removal needs game time to pass, while other effects are
 * checked at once.
 */
#include <set>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "engine/animation/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "game/fight/EnemyAnimator.h"
#include "game/fight/EnemyCrowd.h"
#include "game/fight/FighterSpawner.h"
#include "tests/game/fight/FightFixture.h"

using namespace fight_testing;

namespace {

class FighterSpawnerTest : public FightTest {
 protected:
  // Shares its path with the game's own Fighter prefab; the test's content root is listed first,
  // so loads of that path should get this light version.
  FighterSpawnerTest() {
    // A bare fighter: the animator with the enemy controller and its idle picker.
    TemplateFrom("Prefabs/Enemys/Fighter", R"({
      "name": "Fighter",
      "components": [
        {"type": "Animator", "controller": {"asset": "Animators/Enemy"}},
        {"type": "EnemyAnimator"}
      ]})");
  }

  // A spawner with `points` fighter points along x and the given quantity.
  Controllers::FighterSpawner* MakeSpawner(int points, int quantity) {
    std::string list;
    std::string children;
    // For two points the list becomes {"ref": "P0"},{"ref": "P1"}, and the children stand at x = 0
    // and x = 2. The comma precedes each entry but the first, so zero points leave both arrays
    // empty.
    for (int i = 0; i < points; ++i) {
      list += std::string(i ? "," : "") + R"({"ref": "P)" + std::to_string(i) + "\"}";
      children += std::string(i ? "," : "") + R"({"name": "P)" + std::to_string(i) +
                  R"(", "transform": {"position": [)" + std::to_string(i * 2) + ", 0, 30]}}";
    }
    // The counter gives each call a template path of its own, since one test may make several
    // different spawners.
    auto tpl = TemplateFrom("Prefabs/Spawner" + std::to_string(++_made), R"({
      "name": "Spawner",
      "components": [{"type": "FighterSpawner", "_fightersQuantity": )" + std::to_string(quantity) +
                                                                             R"(, "fighterPoint": [)" + list +
                                                                             R"(]}],
      "children": [)" + children + "]}");
    return engine->Instantiate(*tpl)->GetComponent<Controllers::FighterSpawner>();
  }

 private:
  int _made = 0;
};

TEST_F(FighterSpawnerTest, ThreePointsPlaceThreeOfFiveFightersEachInAnIdleOfItsOwn) {
  auto* spawner = MakeSpawner(3, 5);
  // Five are asked for but only three points exist; the assert also keeps the indexing below in
  // range.
  ASSERT_EQ(spawner->Fighters().size(), 3u);
  EXPECT_EQ(spawner->fighter.Get(), spawner->Fighters().back().Get());
  Frames(1);
  for (size_t i = 0; i < 3; ++i) {
    engine::GameObject* f = spawner->Fighters()[i].Get();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->transform().Parent(), nullptr);
    EXPECT_NEAR(glm::distance(f->transform().Position(), glm::vec3(i * 2.f, 0, 30)), 0.f, 1e-5f);
    // Turned about the vertical axis to face the oncoming crowd (world -Z).
    EXPECT_NEAR(f->transform().Forward().z, -1.f, 1e-4f);
    auto* animator = f->GetComponent<engine::Animator>();
    const std::string state = animator->Instance()->CurrentStateName();
    EXPECT_TRUE(state == "Idle_1" || state == "Idle_2" || state == "Idle_3" || state == "Idle_4") << state;
    EXPECT_GE(animator->Speed(), 0.85f);
    EXPECT_LE(animator->Speed(), 1.5f);
  }
}

// Sixty fighters in all: with four idles picked evenly and independently, a given one would be
// missed with a chance of 0.75^60, about 3 in 100 million. No frame runs, so the idle must already
// be current when MakeSpawner returns.
TEST_F(FighterSpawnerTest, OverManySpawnsEveryIdleIsUsedAndNoOther) {
  std::set<std::string> states;
  for (int round = 0; round < 10; ++round) {
    auto* spawner = MakeSpawner(6, 6);
    for (const auto& f : spawner->Fighters())
      states.insert(f->GetComponent<engine::Animator>()->Instance()->CurrentStateName());
  }
  EXPECT_EQ(states, (std::set<std::string>{"Idle_1", "Idle_2", "Idle_3", "Idle_4"}));
}

TEST_F(FighterSpawnerTest, NoPointsOrNoQuantityPlaceNothing) {
  EXPECT_TRUE(MakeSpawner(0, 4)->Fighters().empty());
  EXPECT_TRUE(MakeSpawner(4, 0)->Fighters().empty());
  EXPECT_EQ(MakeSpawner(4, 0)->fighter.Get(), nullptr);
}

class EnemyCrowdTest : public FightTest {
 protected:
  EnemyCrowdTest() {
    enemy = engine->Instantiate(*engine->Resources().Load<engine::Template>("Prefabs/Enemys/Enemy"),
                                glm::vec3(0, 0, 20), glm::quat(1, 0, 0, 0));
    Frames(1);
  }
  // A plain pointer that dangles once the enemy is destroyed, so the death test watches it through
  // an engine::Ref.
  engine::GameObject* enemy;
};

TEST_F(EnemyCrowdTest, ProvokedStrikesBackWithThePunch) {
  enemy->GetComponent<EnemyCrowd>()->Provoked();
  auto* animator = enemy->GetComponent<engine::Animator>();
  EXPECT_EQ(animator->GetFloat("Fight"), 0.f);
  Frames(1);
  // After one frame the crossfade is under way: Fight is still the next state and becomes current
  // when the blend ends.
  EXPECT_EQ(animator->Instance()->NextStateName(), "Fight");
  Frames(6);  // the short crossfade is over
  EXPECT_EQ(animator->Instance()->CurrentStateName(), "Fight");
}

TEST_F(EnemyCrowdTest, ASecondDeathShowsNoSecondSplashAndTheEnemyGoesOnce) {
  auto* crowd = enemy->GetComponent<EnemyCrowd>();
  // Looked up before the death, which detaches the splash and would make this search from the
  // enemy fail.
  engine::GameObject* splash = &enemy->transform().Find("Splash")->gameObject();
  engine::Ref<engine::GameObject> splashRef(splash);
  auto* burst = splash->transform().Find("Burst")->gameObject().GetComponent<engine::ParticleSystem>();
  crowd->Death();
  crowd->Death();
  EXPECT_TRUE(crowd->IsDeath());
  EXPECT_FALSE(enemy->GetComponent<engine::Animator>()->Enabled());
  EXPECT_EQ(burst->PlayCount(), 1);
  EXPECT_EQ(splash->transform().Parent(), nullptr) << "the splash stays on the ground without the enemy";
  engine::Ref<engine::GameObject> gone(enemy);
  // Five frames are about 0.083 s, short of the 0.1 s delay; two more make about 0.117 s, past it.
  Frames(5);
  EXPECT_TRUE(gone.IsAlive());
  Frames(2);  // 0.1 s after the death
  EXPECT_FALSE(gone.IsAlive());
  EXPECT_TRUE(splashRef.IsAlive());
}

// Captures what the game writes to its log.
class LogCapture {
 public:
  LogCapture() : _sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)) {
    // Saved before the swap so the destructor can put it back, even when a failed assert leaves
    // the test early.
    _previous = spdlog::default_logger();
    auto logger = std::make_shared<spdlog::logger>("capture", _sink);
    logger->set_level(spdlog::level::info);
    // Message text alone, without time or level, so lines compare with plain strings.
    logger->set_pattern("%v");
    spdlog::set_default_logger(logger);
  }
  ~LogCapture() { spdlog::set_default_logger(_previous); }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines = _sink->last_formatted();
    // The formatter ends each message with a line break, so "Fight\n" is cut to "Fight".
    for (auto& line : lines)
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return lines;
  }

 private:
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> _sink;
  std::shared_ptr<spdlog::logger> _previous;
};

TEST_F(FightTest, AFightTriggerNotesOnlyCrowdMembersInTheLog) {
  // Placed at z = 10, the box spans x from -2 to 2 and z from 8 to 12, so both characters start
  // outside it.
  auto tpl = TemplateFrom("Prefabs/FightZone", R"({"name": "Zone", "layer": "Trigger",
      "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 2, 4], "center": [0, 1, 0]},
                     {"type": "FightTrigger"}]})");
  engine->Instantiate(*tpl, glm::vec3(0, 0, 10), glm::quat(1, 0, 0, 0));
  // On the crowd's layer, so the zone sees it, but not tagged as a crowd member.
  auto stray = TemplateFrom("Prefabs/Stray", R"({"name": "Stray", "layer": "Player",
      "components": [{"type": "CapsuleCollider", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0]},
                     {"type": "Rigidbody", "isKinematic": true, "useGravity": false}]})");
  engine::GameObject* stranger = engine->Instantiate(*stray, glm::vec3(0, 0, 0), glm::quat(1, 0, 0, 0));
  engine::GameObject* member = SpawnMember({3, 0, 0});
  // Created after the spawning, so messages from building the scene are not counted.
  LogCapture log;
  Frames(2);
  stranger->transform().SetPosition({0, 0, 10});
  Frames(2);
  EXPECT_TRUE(log.Lines().empty());
  member->transform().SetPosition({0.5f, 0, 10});
  Frames(2);
  // The member stays inside for two frames yet one line is expected: entering counts, staying does
  // not.
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"Fight"});
}

}  // namespace
