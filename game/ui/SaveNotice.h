#pragma once
// A small notice at the top of the screen while the progress cannot be saved (a
// read-only, full or unusable data folder): play goes on, and the player knows that
// what they win now is kept only until they quit. The log says why, once.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace UI {

class SaveNotice : public engine::Component {
  ENGINE_COMPONENT(SaveNotice)
 public:
  void Reflect(engine::FieldVisitor& v) override;
  void Update() override;  // shows `_panel` exactly while SaveManager cannot save

 private:
  engine::Ref<engine::GameObject> _panel;  // the notice itself, hidden while saves succeed
};

}  // namespace UI
