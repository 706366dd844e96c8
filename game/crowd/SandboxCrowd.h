#pragma once
// What the level logic does for the crowd in a level, cut down for the sandbox scene:
// play starts on the first frame, and the camera group follows every crowd member in
// the scene, so holding the pointer makes the crowd run with the camera behind it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/crowd/CameraController.h"

class SandboxCrowd : public engine::Component {
  ENGINE_COMPONENT(SandboxCrowd)
 public:
  void Reflect(engine::FieldVisitor& v) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Ref<Controllers::CameraController> _cameraController;  // authored
};
