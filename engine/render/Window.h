#pragma once
// The game's SDL2 window with its OpenGL 3.3 core context (functions through
// libepoxy). Portrait 9:16 by default. Works on X11, under Xvfb and with
// SDL_VIDEODRIVER=offscreen (EGL). Vsync is asked for where the driver has it; the
// 60 fps cap itself is the FramePacer's job.

#include <glm/vec2.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/WindowPlacement.h"

struct SDL_Window;

namespace engine {

struct WindowSettings {
  std::string title = "Stoplight Stampede";
  glm::ivec2 size{540, 960};  // window pixels
  bool resizable = true;
  bool fullscreen = false;  // desktop-resolution fullscreen
  bool vsync = true;
  std::optional<glm::ivec2> position;  // top-left of the client area; none: centred on `display`
  int display = 0;
};

class Window {
 public:
  // Opens the window and makes its context current; nullptr (and an error in the
  // log) when there is no video device or no GL 3.3 core context.
  static std::unique_ptr<Window> Open(const WindowSettings& settings = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Hands what was drawn to the driver's drawing threads (llvmpipe shades on threads
  // of its own) without waiting for them, so the caller's work runs beside the shading.
  void SendFrame();
  // Waits until the frame sent is drawn, or until `deadline` at the latest (not at all
  // once it has passed); true when it is drawn, so that showing it waits for nothing.
  bool WaitForSent(std::chrono::steady_clock::time_point deadline);
  // Waits for the frame drawn and shows it.
  void SwapBuffers();
  void SetFullscreen(bool fullscreen);
  void ToggleFullscreen() { SetFullscreen(!_fullscreen); }  // F11
  bool IsFullscreen() const { return _fullscreen; }

  // Each display's usable area (without task bars and docks), by display index; empty
  // when there is no video device.
  static std::vector<ScreenRect> UsableDisplayAreas();

  glm::ivec2 Size() const;          // window pixels: pointer and UI coordinates
  glm::ivec2 Position() const;      // top-left of the client area, in desktop pixels
  int DisplayIndex() const;         // the display the window is on
  glm::ivec2 DrawableSize() const;  // framebuffer pixels (differs on high-DPI screens)
  bool HasVsync() const { return _vsync; }
  std::string GlVersion() const;   // e.g. "4.5 (Core Profile) Mesa 22.3.6"
  std::string GlRenderer() const;  // e.g. "llvmpipe (LLVM 15.0.6, 256 bits)"
  SDL_Window* Handle() const { return _window; }

 private:
  Window() = default;

  SDL_Window* _window = nullptr;
  void* _context = nullptr;  // SDL_GLContext
  void* _sent = nullptr;     // GLsync: the fence behind the frame sent, until it is shown
  bool _fullscreen = false;
  bool _vsync = false;      // the driver accepted a swap interval
  bool _offscreen = false;  // SDL's offscreen driver: no screen to present to
  bool _presented = false;  // a frame has been swapped to the screen
};

}  // namespace engine
