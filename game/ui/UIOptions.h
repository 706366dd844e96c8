#pragma once
// The controls of the settings panel's options page, one component per kind, each
// reading and writing its option in the player's options (PlayerOptions):
//
//   UIOptionSwitch  a row that flips an on/off option on a click and shows it
//                   {"type": "UIOptionSwitch", "option": "red_warning", "_value": {"ref": "Value:Text"}}
//   UIOptionSlider  a track that sets a volume (0..100 %) where it is pressed or dragged,
//                   or in steps of 5 % with Left and Right while it has the focus
//                   {"type": "UIOptionSlider", "option": "music_volume", "_fill": ..., "_value": ...}
//   UIRunKeyButton  a row that, clicked, takes the next key pressed as the run key, or
//                   the next controller button as the run button
//                   {"type": "UIRunKeyButton", "device": "controller", "_value": {"ref": "Value:Text"}}
//
// Each sits on the object of its Button and refreshes its text when enabled.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {
class InputState;
}

namespace UI {

class UIOptionSwitch : public engine::Component {
  ENGINE_COMPONENT(UIOptionSwitch)
 public:
  void Reflect(engine::FieldVisitor& v) override;
  bool IsOn() const;
  void Flip();

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  void Show();

  std::string _option = "red_warning";   // toggle_to_run, reduce_motion, red_warning or text_size
  engine::Ref<engine::ui::Text> _value;  // "ON" / "OFF" ("LARGE" / "NORMAL" for the text size)
};

class UIOptionSlider : public engine::Component {
  ENGINE_COMPONENT(UIOptionSlider)
 public:
  void Reflect(engine::FieldVisitor& v) override;
  int Percent() const;
  void SetPercent(int percent);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;  // follows the pointer while the track is pressed

 private:
  void Step(int direction);
  void Show();

  std::string _option = "music_volume";  // music_volume or sound_volume
  engine::Ref<engine::ui::Image> _fill;  // filled to the value
  engine::Ref<engine::ui::Text> _value;  // "70%"
};

class UIRunKeyButton : public engine::Component {
  ENGINE_COMPONENT(UIRunKeyButton)
 public:
  void Reflect(engine::FieldVisitor& v) override;
  bool IsWaitingForKey() const { return _waiting; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;  // a closed panel stops waiting
  void Update() override;     // the key or button pressed while waiting; its press clicks nothing more

 private:
  bool ForController() const { return _device == "controller"; }
  void Click();
  void Take(const engine::InputState& input);
  void Show();

  std::string _device = "keyboard";      // keyboard (the run key) or controller (the run button)
  engine::Ref<engine::ui::Text> _value;  // the key's or button's name, or "PRESS A KEY" / "PRESS ONE"
  bool _waiting = false;
  int64_t _clickFrame = -1;  // the frame of the click: the press of that frame is not taken
};

}  // namespace UI
