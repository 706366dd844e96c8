#pragma once
// The game program: sets up the engine and its subsystems, opens the start-up
// scene, runs frames (windowed at up to 60 fps, or headless at a fixed 1/60 s) until
// the run ends, then writes the summary.
#include <memory>

#include "game/app/Options.h"
#include "game/app/RunSummary.h"

namespace engine {
class Engine;
}

class Program {
 public:
  explicit Program(Options options);
  ~Program();
  int Run();

 private:
  void SetUpContent(engine::Engine& engine);
  void Observe(engine::Engine& engine);

  Options _options;
  RunSummary _summary;
};

// Registers every component type content may name.
void RegisterGameComponents(engine::Engine& engine);
