#include "tests/support/EngineFixture.h"

#include <random>

namespace testing_support {

TempDir::TempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  do {
    _path = base / ("stampede-test-" + std::to_string(rd()) + std::to_string(rd()));
  } while (std::filesystem::exists(_path));
  std::filesystem::create_directories(_path);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(_path, ec);
}

void TempDir::Write(const std::string& relative, const std::string& text) const {
  auto file = _path / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

EngineTest::EngineTest() {
  engine = std::make_unique<engine::Engine>();
  engine->Resources().SetRoots({content.Path()});
  engine->Registry().Register<Probe>();
  Probe::log = &calls;
}

EngineTest::~EngineTest() {
  engine.reset();
  Probe::log = nullptr;
}

void EngineTest::Frames(int n, float dt) {
  for (int i = 0; i < n; ++i) engine->RunFrame(dt);
}

std::shared_ptr<engine::Template> EngineTest::TemplateFrom(const std::string& path, const std::string& json) {
  content.Write(path + ".json", json);
  return engine->Resources().Load<engine::Template>(path);
}

}  // namespace testing_support
