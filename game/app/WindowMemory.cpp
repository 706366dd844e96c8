/*
 * Remembers where the window stands while it is not fullscreen, and moves that placement to and
 * from the preference store. Opened sets the starting placement, Notice keeps it up to date from
 * window events, and Current joins it with the present fullscreen state. That way leaving
 * fullscreen in a later run still has a windowed size to return to.
 */
#include "game/app/WindowMemory.h"

#include <SDL2/SDL.h>

#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Window.h"

namespace {

constexpr const char* KeyX = "window_x";
constexpr const char* KeyY = "window_y";
constexpr const char* KeyWidth = "window_width";
constexpr const char* KeyHeight = "window_height";
constexpr const char* KeyFullscreen = "window_fullscreen";
constexpr const char* KeyDisplay = "window_display";

}  // namespace

std::optional<engine::WindowPlacement> WindowMemory::Read(const engine::PreferenceStore& store) {
  // Without both sizes there is no placement at all; a lone x or y merely leaves the position
  // unset.
  if (!store.HasKey(KeyWidth) || !store.HasKey(KeyHeight)) return std::nullopt;
  engine::WindowPlacement p;
  p.size = {store.GetInt(KeyWidth), store.GetInt(KeyHeight)};
  if (store.HasKey(KeyX) && store.HasKey(KeyY)) p.position = glm::ivec2(store.GetInt(KeyX), store.GetInt(KeyY));
  p.fullscreen = store.GetInt(KeyFullscreen, 0) != 0;
  p.display = store.GetInt(KeyDisplay, 0);
  return p;
}

std::optional<engine::WindowPlacement> WindowMemory::ReadFromDataFolder(const std::string& dataDir) {
  auto folder = engine::DataFolder::Open(dataDir);
  if (!folder) return std::nullopt;
  return Read(engine::PreferenceStore(*folder));
}

void WindowMemory::Write(engine::PreferenceStore& store, const engine::WindowPlacement& p) {
  // With no position, any x and y already stored stay as they are.
  if (p.position) {
    store.SetInt(KeyX, p.position->x);
    store.SetInt(KeyY, p.position->y);
  }
  store.SetInt(KeyWidth, p.size.x);
  store.SetInt(KeyHeight, p.size.y);
  store.SetInt(KeyFullscreen, p.fullscreen ? 1 : 0);
  store.SetInt(KeyDisplay, p.display);
}

void WindowMemory::Opened(const engine::Window& window, const engine::WindowPlacement& asked) {
  // Taken first because Take overwrites only the display when the window opens fullscreen.
  _windowed = asked;
  Take(window);
}

void WindowMemory::Notice(const engine::Window& window, const SDL_Event& event) {
  // Fullscreen sizes must not replace the windowed one: a 540x960 window that fills a 1920x1080
  // screen is still remembered as 540x960.
  if (event.type != SDL_WINDOWEVENT || window.IsFullscreen()) return;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED: Take(window); break;
    default: break;
  }
}

engine::WindowPlacement WindowMemory::Current(const engine::Window& window) const {
  engine::WindowPlacement p = _windowed;
  p.fullscreen = window.IsFullscreen();
  return p;
}

void WindowMemory::Take(const engine::Window& window) {
  // Of the callers here only Opened gets into this branch, since Notice returns early when
  // fullscreen.
  if (window.IsFullscreen()) {
    // Fullscreen from the start: the windowed place is the one it was asked for.
    _windowed.display = window.DisplayIndex();
    return;
  }
  _windowed.position = window.Position();
  _windowed.size = window.Size();
  _windowed.display = window.DisplayIndex();
}
