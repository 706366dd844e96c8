#pragma once
// One run of the game set up as the program sets it up (content, a data folder of
// its own, silent services, every component, physics, animation, the interface),
// optionally with a window and the 3D drawing, and the headless bot at the controls.
// The benchmarks drive it a frame at a time, with the fixed 1/60 s step of a
// headless run, so windowed and headless sessions play the same game; a windowed
// session runs the windowed program's loop (one tick a drawn frame), whose ticks run
// while the frame before them is shaded.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "bench/FrameTally.h"
#include "game/app/Autoplay.h"
#include "game/app/FrameLoop.h"

namespace engine {
class Engine;
class GameObject;
class Window;
}  // namespace engine

namespace bench {

// What a windowed frame draws: the whole frame as the program draws it, or, to find
// what each layer costs, only some of it (the window is cleared in any case).
enum class DrawnLayers { All, ClearOnly, WorldOnly, InterfaceOnly };

// Where a windowed session's frames went, in seconds summed over every frame: the
// main thread's ticks, its drawing and sending, and its wait for the drawing threads
// to finish a frame before it is shown.
struct LoopParts {
  double tick = 0;
  double draw = 0;
  double present = 0;
};

struct SessionSettings {
  bool window = false;              // open a window (offscreen) and draw every frame
  glm::ivec2 windowSize{540, 960};  // window pixels; the game's default
  float resolutionScale = 1.0f;     // the world's pixels per side (see Renderer)
  DrawnLayers layers = DrawnLayers::All;
  Autoplay::Mode bot = Autoplay::Mode::Lose;  // lose: holds the pointer on green and on red
  int level = 1;
  uint64_t seed = 1;
};

class GameSession {
 public:
  explicit GameSession(SessionSettings settings);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // False when a window was asked for and no GL context opened; Problem() says why.
  bool Ready() const { return _ready; }
  const std::string& Problem() const { return _problem; }
  engine::Engine& Engine() { return *_engine; }
  engine::Window* Window() { return _window.get(); }
  const LoopParts& Parts() const { return _parts; }

  // A fresh attempt: the game scene is loaded again (as a retry does), the level is
  // built, the crowd brought to `members` and play started by the bot's tap. Up to
  // the level's 30, members come as bought ones do; past that they join as waiting
  // characters do.
  void StartAttempt(int members);
  // One frame as the program runs it; windowed, the tick runs while the frame before
  // is shaded, which is then shown, and this one is drawn and sent.
  void Frame();
  // The attempt has its result (a win or a loss).
  bool AttemptOver() const { return _over; }
  int64_t AttemptFrames() const { return _attemptFrames; }
  // What FrameTally needs to know of the frame that just ran.
  PlayFrame LastFrame() const { return {_engineFrames, _over}; }
  int LiveMembers() const;

  // Crowd-member copies that belong to no crowd, in a block ahead of the start.
  std::vector<engine::GameObject*> SpawnBystanders(int count, glm::vec3 firstAt);

 private:
  void SetUpEngine();
  void SetUpLoop();
  bool Draw();        // the windowed loop's drawing and send
  void DrawLayers();  // the frame's drawing when only some layers are asked for

  SessionSettings _settings;
  std::filesystem::path _dataDir;
  // Opened before the engine and closed after it: the drawing's GL objects die with
  // the engine and need the context until then.
  std::unique_ptr<engine::Window> _window;
  std::unique_ptr<engine::Engine> _engine;
  std::unique_ptr<Autoplay> _bot;
  std::unique_ptr<FrameLoop> _loop;  // windowed only
  double _loopSeconds = 0;           // the loop's clock: one tick's worth a drawn frame
  LoopParts _parts;
  bool _ready = false;
  std::string _problem;
  bool _over = false;
  int64_t _attemptFrames = 0;
  int64_t _engineFrames = 0;
};

// Takes the services down and removes the benchmarks' data folder; once, at the end.
void CloseServices();

}  // namespace bench
