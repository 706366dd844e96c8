#pragma once
// One level's tuning, a data asset at "StaticData/Level_<n>": fog colours, time limit,
// the light's phase ranges in whole seconds and the star thresholds of the win screen.
// Every field is authored: the loader refuses a file that leaves one out, or whose
// time limit, phase ranges or thresholds cannot be played, so the game and the
// content check refuse the same files.
#include <cstdint>

#include <glm/vec4.hpp>

#include "engine/core/FieldVisitor.h"

struct LevelStaticData {
  glm::vec4 fogColorGround{1.f};
  glm::vec4 fogColorCamera{1.f};
  int32_t timerDurationSeconds = 60;  // at least 1
  int32_t minGreenTime = 2;           // 1 <= min <= max
  int32_t maxGreenTime = 4;
  int32_t minRedTime = 2;  // 1 <= min <= max
  int32_t maxRedTime = 3;
  // Share of the crowd that set off which must finish for two and for three stars;
  // any win earns one star. 0 <= two <= three <= 1.
  float twoStarShare = 0.5f;
  float threeStarShare = 0.8f;

  void Reflect(engine::FieldVisitor& v);
};
