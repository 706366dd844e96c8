#pragma once
// Where the window opens: the first time fitted to the display, later where the player
// left it, unless that place is on no screen there is now. Pure rules, no SDL.
#include <optional>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct WindowPlacement {
  std::optional<glm::ivec2> position;  // window pixels, top-left of the client area; none: centred
  glm::ivec2 size{540, 960};           // window pixels
  bool fullscreen = false;
  int display = 0;  // index of the display it is on
};

// The largest window of `preferred`'s proportions that is at most `preferred` and at
// most 90 % of the usable area's height (and width).
glm::ivec2 FitWindowSize(const ScreenRect& usable, glm::ivec2 preferred);

// The placement to open with. `usable`: each display's usable area (without task bars),
// by display index. Without a saved placement: fitted and centred on the first display.
// A saved one keeps its display when that display is still there, its size when it fits
// there, and its position when the window's top strip still lies on some display;
// otherwise it is centred on its display.
WindowPlacement PlaceWindow(const std::optional<WindowPlacement>& saved, const std::vector<ScreenRect>& usable,
                            glm::ivec2 preferred);

}  // namespace engine
