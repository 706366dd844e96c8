#pragma once
// A level scene built around the game's own screens template (content/Prefabs/UI/
// Screens), headless at the reference size 1080x1920, with the managers the screens
// talk to and a small stand-in for the level logic: it freezes the level on its first
// frame, spawns the starting crowd, adds a member on each purchase and resumes play
// when it starts, as the real one does; and a course of 100 units from z 10 to z 110.
// Tests act through the buttons, by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/core/CustomEventType.h"
#include "game/core/EventManager.h"
#include "game/core/PlayersController.h"
#include "game/save/SaveManager.h"
#include "tests/support/EngineFixture.h"

namespace screens_test {

// The level logic's part in what the screens do, and nothing more.
class LevelStandIn : public engine::Component {
  ENGINE_COMPONENT(LevelStandIn)
 public:
  void Reflect(engine::FieldVisitor& v) override { v("startingCrowd", startingCrowd); }

  // Sets the crowd to `count` members, as spawns, pick-ups and deaths would.
  void SetCrowd(int count);

  int startingCrowd = 3;

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnBuy(const EventPayload*);
  void OnGameplayStart(const EventPayload*);
};

// A bus event as it was raised.
struct RaisedEvent {
  CustomEventType type;
  EventPayload payload;
};

class ScreensTest : public testing_support::EngineTest {
 protected:
  ScreensTest();
  ~ScreensTest() override;

  // Loads the level scene now (again: the save and the core stay), with the shop's
  // price authored as `price` when given and `startingCrowd` members.
  void LoadLevel(int startingCrowd = 3, int price = -1);
  // Runs frames of 1/60 s until `seconds` of real time have passed.
  void Seconds(float seconds);
  // Past the settings panel's release a second after the load: the start is allowed.
  void WaitForRelease() { Seconds(1.2f); }
  bool Click(const std::string& button);
  // A quick tap on the start control (pressed one frame, released the next); true
  // when it started the level. The press itself starts it, so no click follows.
  bool TapStart();

  // An object of the screens by its path below the template's root ("WinScreen/Glow").
  engine::GameObject& At(const std::string& path);
  float Scale(const std::string& path);
  std::string TextOf(const std::string& path);
  bool Drawn(const std::string& imagePath);  // the Image is enabled

  SaveManager& Save();
  int Coins() { return Save().GetInt(SaveKey::CoinValue, 0); }
  int Crowd() { return PlayersController::Instance() ? PlayersController::Instance()->Count() : -1; }
  LevelStandIn& Level();
  int Raised(CustomEventType type) const;
  // Interface sound players alive now with the clip `id`.
  int SoundsPlaying(const std::string& id);
  void Raise(CustomEventType type, EventPayload payload = {}) { EventManager::TriggerEvent(type, payload); }

  std::vector<RaisedEvent> events;
  engine::ui::UiSystem* ui = nullptr;
  int loads = 0;
};

}  // namespace screens_test
