#include "game/app/Program.h"

#include <chrono>
#include <filesystem>

#include <spdlog/spdlog.h>

#include "engine/core/ContentError.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "game/core/EventManager.h"

namespace fs = std::filesystem;

Program::Program(Options options) : _options(std::move(options)) {}
Program::~Program() = default;

void Program::SetUpContent(engine::Engine& engine) {
  std::vector<fs::path> roots;
  if (!_options.contentDir.empty()) {
    roots.emplace_back(_options.contentDir);
  } else if (fs::is_directory(STAMPEDE_SOURCE_CONTENT_DIR)) {
    roots.emplace_back(STAMPEDE_SOURCE_CONTENT_DIR);
  } else {
    roots.emplace_back(STAMPEDE_INSTALL_CONTENT_DIR);
  }
  // Generated content (sounds) lives in the build tree, or beside the installed content.
  if (fs::is_directory(STAMPEDE_BUILD_CONTENT_DIR)) roots.emplace_back(STAMPEDE_BUILD_CONTENT_DIR);
  engine.Resources().SetRoots(roots);
}

void Program::Observe(engine::Engine& engine) {
  EventManager::SetObserver([this, &engine](CustomEventType type, const EventPayload* payload) {
    _summary.RecordEvent(engine.Clock().frameCount, type, payload);
  });
}

int Program::Run() {
  auto started = std::chrono::steady_clock::now();
  try {
    engine::Engine engine;
    engine.Rng().Seed(_options.seed);
    SetUpContent(engine);
    RegisterGameComponents(engine);
    Observe(engine);

    auto& scenes = engine.Scenes();
    scenes.LoadBuildSettings();
    int first = 0;
    if (!_options.scene.empty()) {
      first = scenes.BuildIndexOf(_options.scene);
      if (first < 0) {
        spdlog::error("scene '{}' is not in the build order", _options.scene);
        return 2;
      }
    }
    scenes.LoadSceneNow(first);

    const float step = 1.f / 60.f;
    while (!engine.QuitRequested()) {
      engine.RunFrame(step);
      if (_options.frames >= 0 && engine.Clock().frameCount >= _options.frames) break;
    }
    engine.SendApplicationQuit();

    if (!_options.summaryFile.empty()) {
      double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      auto json = _summary.ToJson(0, 0, engine.Clock().frameCount, engine.Clock().time, real);
      if (!_summary.Write(_options.summaryFile, json)) return 3;
    }
    EventManager::SetObserver(nullptr);
    return 0;
  } catch (const engine::ContentError& e) {
    EventManager::SetObserver(nullptr);
    spdlog::error("content: {}", e.what());
    return 2;
  }
}
