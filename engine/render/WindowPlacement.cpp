/*
 * Decides the opening size, position and display from a saved placement and the displays present
 * now. PlaceWindow settles the display first, then the size against that display, then the
 * position using the final size, since each step depends on the one before. A width or height of
 * zero in a usable area means unknown and sets no size limit.
 */
#include "engine/render/WindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float MaxShare = 0.9f;
// The part of a window that must stay on a screen for the player to grab it: its top
// strip, where the title bar is, at least this wide and high.
constexpr int GrabWidth = 64;
constexpr int GrabHeight = 24;

// Length shared by the spans a0 to a1 and b0 to b1; 0 when they are apart or only touch.
int Overlap(int a0, int a1, int b0, int b1) { return std::max(0, std::min(a1, b1) - std::max(a0, b0)); }

// One display alone must show enough of the strip; parts on two displays are not added up. For a
// 540 wide window at x = -480 on a screen starting at 0, 60 pixels show, which is under 64, so it
// fails. A window narrower than GrabWidth must show its full width.
bool Grabbable(glm::ivec2 position, glm::ivec2 size, const std::vector<ScreenRect>& usable) {
  for (const ScreenRect& r : usable) {
    const int wide = Overlap(position.x, position.x + size.x, r.x, r.x + r.w);
    const int high = Overlap(position.y, position.y + GrabHeight, r.y, r.y + r.h);
    if (wide >= std::min(GrabWidth, size.x) && high >= GrabHeight) return true;
  }
  return false;
}

}  // namespace

glm::ivec2 FitWindowSize(const ScreenRect& usable, glm::ivec2 preferred) {
  // Also keeps the divisions below away from zero.
  if (preferred.x <= 0 || preferred.y <= 0) return preferred;
  // Starting at 1 means the window is never enlarged. With 540x960 preferred on a 1280x800 area,
  // the height gives 0.9 * 800 / 960 = 0.75, so the result is 405x720.
  float scale = 1.f;
  if (usable.h > 0) scale = std::min(scale, MaxShare * static_cast<float>(usable.h) / static_cast<float>(preferred.y));
  if (usable.w > 0) scale = std::min(scale, MaxShare * static_cast<float>(usable.w) / static_cast<float>(preferred.x));
  return {std::max(1, static_cast<int>(std::floor(static_cast<float>(preferred.x) * scale))),
          std::max(1, static_cast<int>(std::floor(static_cast<float>(preferred.y) * scale)))};
}

WindowPlacement PlaceWindow(const std::optional<WindowPlacement>& saved, const std::vector<ScreenRect>& usable,
                            glm::ivec2 preferred) {
  WindowPlacement out;
  if (saved) {
    out.fullscreen = saved->fullscreen;
    out.display = saved->display >= 0 && saved->display < static_cast<int>(usable.size()) ? saved->display : 0;
  }
  const ScreenRect area = out.display < static_cast<int>(usable.size()) ? usable[out.display] : ScreenRect{};
  // A saved size may fill the whole usable area; the 90 % share applies only to a fitted one.
  const bool sizeFits = saved && saved->size.x > 0 && saved->size.y > 0 && (area.w <= 0 || saved->size.x <= area.w) &&
                        (area.h <= 0 || saved->size.y <= area.h);
  out.size = sizeFits ? saved->size : FitWindowSize(area, preferred);
  // Checked against every display, not just the saved one. If it fails, the position stays empty,
  // which means centred.
  if (saved && saved->position && Grabbable(*saved->position, out.size, usable)) out.position = saved->position;
  return out;
}

}  // namespace engine
