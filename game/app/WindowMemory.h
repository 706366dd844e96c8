#pragma once
// The window's place kept across runs: read from the preference store before the
// window opens, followed while the player moves and resizes it, written back at the end.
#include <optional>
#include <string>
#include <vector>

#include "engine/render/WindowPlacement.h"

union SDL_Event;

namespace engine {
class PreferenceStore;
class Window;
}  // namespace engine

class WindowMemory {
 public:
  // The placement stored in `store`, if one was ever written.
  static std::optional<engine::WindowPlacement> Read(const engine::PreferenceStore& store);
  static void Write(engine::PreferenceStore& store, const engine::WindowPlacement& placement);
  // The placement kept in the preferences of the data folder `dataDir` names (empty:
  // the default one), read before the program's own store is open.
  static std::optional<engine::WindowPlacement> ReadFromDataFolder(const std::string& dataDir);

  // The window as it opened, with the placement it was asked to open at.
  void Opened(const engine::Window& window, const engine::WindowPlacement& asked);
  // Follows a move, a resize or a change of display of the window (not while it is
  // fullscreen, whose size is the screen's: the windowed place is what comes back).
  void Notice(const engine::Window& window, const SDL_Event& event);
  // What to keep: the last windowed place, with the window's fullscreen state now.
  engine::WindowPlacement Current(const engine::Window& window) const;

 private:
  void Take(const engine::Window& window);

  engine::WindowPlacement _windowed;
};
