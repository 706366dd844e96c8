/*
 * Rates a win and keeps its record as two save entries per level. Writing does not compare, so a
 * caller wanting only improvements checks Beats first.
 */
#include "game/ui/LevelRecord.h"

#include <algorithm>

#include "game/save/SaveManager.h"

int32_t StarsFor(int32_t survivors, int32_t setOff, float twoStarShare, float threeStarShare) {
  if (setOff <= 0) return 1;
  // With shares 0.5 and 0.8, 6 of 10 gives 0.6 and two stars; 12 of 10 is capped at 1.
  const float share = std::min(1.f, static_cast<float>(std::max(survivors, 0)) / static_cast<float>(setOff));
  if (share >= threeStarShare) return 3;
  if (share >= twoStarShare) return 2;
  return 1;
}

std::optional<LevelRecord> ReadBestRecord(int32_t level) {
  SaveManager* save = SaveManager::Instance();
  if (!save) return std::nullopt;
  // Both defaults fail the check below, so a missing entry gives no record.
  LevelRecord record{save->GetInt(SaveKey::BestStars, level, 0), save->GetInt(SaveKey::BestSurvivors, level, -1)};
  // A hand-edited or half-written entry is no record rather than a wrong one.
  if (record.stars < 1 || record.stars > 3 || record.survivors < 0) return std::nullopt;
  return record;
}

void WriteBestRecord(int32_t level, const LevelRecord& record) {
  SaveManager* save = SaveManager::Instance();
  if (!save) return;
  save->SetInt(SaveKey::BestStars, level, record.stars);
  save->SetInt(SaveKey::BestSurvivors, level, record.survivors);
}
