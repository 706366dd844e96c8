/*
 * Binds a level's tuning to its content field names, then checks that the values can be played.
 * Bad values are reported through the visitor under the name of the field at fault.
 */
#include "game/core/LevelStaticData.h"

#include <string>

namespace {

// Equal bounds pass. A green minimum of 4 with a maximum of 2 fails on maxGreenTime: "must be at
// least minGreenTime (4), not 2".
void RequireRange(engine::FieldVisitor& v, const char* minName, int32_t min, const char* maxName, int32_t max) {
  if (min < 1) v.Fail(minName, "must be at least 1 second, not " + std::to_string(min));
  if (max < min)
    v.Fail(maxName,
           "must be at least " + std::string(minName) + " (" + std::to_string(min) + "), not " + std::to_string(max));
}

}  // namespace

void LevelStaticData::Reflect(engine::FieldVisitor& v) {
  v("fogColorGround", fogColorGround)("fogColorCamera", fogColorCamera)("timerDurationSeconds", timerDurationSeconds)(
      "minGreenTime", minGreenTime)("maxGreenTime", maxGreenTime)("minRedTime", minRedTime)("maxRedTime", maxRedTime)(
      "twoStarShare", twoStarShare)("threeStarShare", threeStarShare);
  // A field left out would keep its default, which passes the checks below, so absence needs its
  // own check.
  v.RequireAll();
  if (timerDurationSeconds < 1)
    v.Fail("timerDurationSeconds", "must be at least 1 second, not " + std::to_string(timerDurationSeconds));
  RequireRange(v, "minGreenTime", minGreenTime, "maxGreenTime", maxGreenTime);
  RequireRange(v, "minRedTime", minRedTime, "maxRedTime", maxRedTime);
  // Written as negations so that a NaN fails them too.
  if (!(0.f <= twoStarShare && twoStarShare <= 1.f))
    v.Fail("twoStarShare", "must be from 0 to 1, not " + std::to_string(twoStarShare));
  if (!(twoStarShare <= threeStarShare && threeStarShare <= 1.f))
    v.Fail("threeStarShare", "must be from twoStarShare to 1, not " + std::to_string(threeStarShare));
}
