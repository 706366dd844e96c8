#include "engine/render/Window.h"

#include <algorithm>
#include <string_view>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <spdlog/spdlog.h>

// GCC says it builds with the address sanitizer by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define STAMPEDE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STAMPEDE_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(STAMPEDE_ADDRESS_SANITIZER)
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>
#endif

namespace engine {

namespace {

// Under the sanitizers every library loaded while the window is opened (Mesa's
// GL driver and the LLVM it compiles shaders with among them) stays loaded until the
// process ends. Mesa unloads its driver when the video subsystem quits, and the leak
// check at exit would then no longer see the driver's globals: the one-time
// allocations only they hold would show as leaks of an unknown module.
void KeepLibrariesLoadedForTheLeakCheck() {
#if defined(STAMPEDE_ADDRESS_SANITIZER)
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* list) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
          static_cast<std::vector<std::string>*>(list)->emplace_back(info->dlpi_name);
        return 0;
      },
      &names);
  for (const std::string& name : names) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowSettings& settings) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    spdlog::error("render: no video device: {}", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<Window> window(new Window());
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(std::max(0, settings.display)));
  const glm::ivec2 position = settings.position.value_or(glm::ivec2(centred));
  window->_window =
      SDL_CreateWindow(settings.title.c_str(), position.x, position.y, settings.size.x, settings.size.y, flags);
  KeepLibrariesLoadedForTheLeakCheck();  // the driver, loaded by the window's display
  if (window->_window == nullptr) {
    spdlog::error("render: cannot create the window: {}", SDL_GetError());
    return nullptr;
  }
  window->_fullscreen = settings.fullscreen;
  const char* driver = SDL_GetCurrentVideoDriver();
  window->_offscreen = driver != nullptr && std::string_view(driver) == "offscreen";
  window->_context = SDL_GL_CreateContext(window->_window);
  KeepLibrariesLoadedForTheLeakCheck();  // and what the context loaded
  if (window->_context == nullptr) {
    spdlog::error("render: no OpenGL 3.3 core context: {}", SDL_GetError());
    return nullptr;
  }
  SDL_GL_MakeCurrent(window->_window, static_cast<SDL_GLContext>(window->_context));
  // Xvfb and the offscreen driver refuse a swap interval; the frame pacer caps the rate anyway.
  window->_vsync = settings.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!settings.vsync) SDL_GL_SetSwapInterval(0);
  spdlog::info("render: OpenGL {} on {}", window->GlVersion(), window->GlRenderer());
  return window;
}

Window::~Window() {
  if (_sent != nullptr) glDeleteSync(static_cast<GLsync>(_sent));
  if (_context != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
  if (_window != nullptr) SDL_DestroyWindow(_window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::SendFrame() {
  if (_sent != nullptr) glDeleteSync(static_cast<GLsync>(_sent));
  _sent = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();
}

bool Window::WaitForSent(std::chrono::steady_clock::time_point deadline) {
  if (_sent == nullptr) return true;
  const auto left = deadline - std::chrono::steady_clock::now();
  const auto timeout = std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(left).count());
  const GLenum state = glClientWaitSync(static_cast<GLsync>(_sent), 0, static_cast<GLuint64>(timeout));
  return state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED;
}

void Window::SwapBuffers() {
  if (_sent != nullptr) glDeleteSync(static_cast<GLsync>(_sent));
  _sent = nullptr;
  // Without a screen (the offscreen driver's pbuffer) a swap presents nothing and
  // waits for nothing, and a software driver queues frame after frame, each holding
  // its memory. Finishing the frame is what a swap to a screen does.
  if (_offscreen) glFinish();
  SDL_GL_SwapWindow(_window);
  // The start-up benchmark waits for this line: the program's start ends here.
  if (!_presented) spdlog::info("render: first frame presented");
  _presented = true;
}

void Window::SetFullscreen(bool fullscreen) {
  if (fullscreen == _fullscreen) return;
  // The flag below changes only when SDL succeeds, so after a failure ToggleFullscreen tries the
  // same switch again.
  if (SDL_SetWindowFullscreen(_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    spdlog::error("render: cannot switch fullscreen: {}", SDL_GetError());
    return;
  }
  _fullscreen = fullscreen;
}

glm::ivec2 Window::Size() const {
  glm::ivec2 size{0};
  SDL_GetWindowSize(_window, &size.x, &size.y);
  return size;
}

std::vector<ScreenRect> Window::UsableDisplayAreas() {
  std::vector<ScreenRect> areas;
  // SDL counts subsystem starts, so this pair works before a window is opened and leaves the video
  // of an open one running.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return areas;
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect r;
    // Falls back from the usable area to the full bounds, then to an empty rectangle. A display
    // that answers neither still gets an entry, because callers use the position in the list as
    // the display index.
    if (SDL_GetDisplayUsableBounds(i, &r) != 0 && SDL_GetDisplayBounds(i, &r) != 0) r = SDL_Rect{0, 0, 0, 0};
    areas.push_back({r.x, r.y, r.w, r.h});
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return areas;
}

glm::ivec2 Window::Position() const {
  glm::ivec2 position{0};
  SDL_GetWindowPosition(_window, &position.x, &position.y);
  return position;
}

// SDL reports failure as a negative number, which becomes the first display.
int Window::DisplayIndex() const { return std::max(0, SDL_GetWindowDisplayIndex(_window)); }

glm::ivec2 Window::DrawableSize() const {
  glm::ivec2 size{0};
  SDL_GL_GetDrawableSize(_window, &size.x, &size.y);
  return size;
}

std::string Window::GlVersion() const {
  // The result is null without a current context, and a std::string must not be built from null.
  const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return text != nullptr ? text : "";
}

std::string Window::GlRenderer() const {
  const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return text != nullptr ? text : "";
}

}  // namespace engine
