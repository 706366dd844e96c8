#pragma once
// The result of a won level as the win screen rates it, and the best one kept per
// level in the save. Stars come from the share of the crowd that set off and reached
// the finish: one for any win, two from the level's `twoStarShare`, three from its
// `threeStarShare`.
#include <cstdint>
#include <optional>

struct LevelRecord {
  int32_t stars = 0;      // 1 to 3
  int32_t survivors = 0;  // members that crossed the finish

  // More stars wins; with as many stars, more survivors.
  bool Beats(const LevelRecord& other) const {
    return stars != other.stars ? stars > other.stars : survivors > other.survivors;
  }
};

// 1 to 3 stars for `survivors` of a crowd of `setOff`. More survivors than set off
// (characters picked up on the way) count as the whole crowd; a crowd of none that
// still wins earns the one star of a win.
int32_t StarsFor(int32_t survivors, int32_t setOff, float twoStarShare, float threeStarShare);

// The best win kept for `level`; none when the save holds no whole record for it
// (never won, or a damaged entry).
std::optional<LevelRecord> ReadBestRecord(int32_t level);
// Keeps `record` as the best of `level` (in memory, like every setting).
void WriteBestRecord(int32_t level, const LevelRecord& record);
