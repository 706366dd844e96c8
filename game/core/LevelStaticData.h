#pragma once
// One level's tuning, a data asset at "StaticData/Level_<n>": fog colours, time limit
// and the light's phase ranges in whole seconds.
#include <cstdint>

#include <glm/vec4.hpp>

#include "engine/core/FieldVisitor.h"

struct LevelStaticData {
  glm::vec4 fogColorGround{1.f};
  glm::vec4 fogColorCamera{1.f};
  int32_t timerDurationSeconds = 60;
  int32_t minGreenTime = 2;
  int32_t maxGreenTime = 4;
  int32_t minRedTime = 2;
  int32_t maxRedTime = 3;

  void Reflect(engine::FieldVisitor& v) {
    v("fogColorGround", fogColorGround)("fogColorCamera", fogColorCamera)("timerDurationSeconds", timerDurationSeconds)(
        "minGreenTime", minGreenTime)("maxGreenTime", maxGreenTime)("minRedTime", minRedTime)("maxRedTime", maxRedTime);
  }
};
