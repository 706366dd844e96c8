/*
 * Each entry point feeds the fuzzer's bytes to one of the game's real readers and returns 0,
 * whether the input was accepted or refused. Refusal is an ordinary outcome: an error string, a
 * ContentError, a CLI::Error or an empty replay. What stops the fuzzer is a crash, another
 * exception or a failed Check. Readers that want a file get one below a scratch folder, and the
 * two content targets share one engine for the life of the process, so they must drop its resource
 * cache before each load.
 */
#include "tests/fuzz/FuzzTargets.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include "engine/core/ContentError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "game/app/Options.h"
#include "game/app/Program.h"
#include "game/core/LevelStaticData.h"
#include "game/replay/Replay.h"
#include "game/save/SaveKey.h"
#include "game/save/SaveManager.h"
#include "game/save/XmlSaveImplementation.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

// A folder of this process's own, made once and emptied by each input that uses it.
const fs::path& Scratch() {
  // Parallel fuzzing jobs stay out of each other's files because the process id is in the folder's
  // name.
  static const fs::path folder = [] {
    spdlog::set_level(spdlog::level::off);  // a message per input would drown the fuzzer
    fs::path path = fs::temp_directory_path() / ("stampede-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

// Truncation keeps the tail of a longer previous input out of this one. The temporary stream
// closes at the end of its statement, so the file is complete before a reader opens it.
void WriteInput(const fs::path& file, const uint8_t* data, size_t size) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
}

// A trap stops the process in every build type, where an assert would vanish under NDEBUG.
void Check(bool property) {
  if (!property) __builtin_trap();
}

}  // namespace

int SaveFile(const uint8_t* data, size_t size) {
  XmlSaveImplementation first(Scratch());
  const std::string problem = first.LoadBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!problem.empty()) return 0;
  // What the game reads, through its clamps; a text that does not convert gives the default.
  auto table = std::make_unique<XmlSaveImplementation>(Scratch() / "never-written");
  table->LoadBytes(first.Serialize());
  // The manager takes ownership of its table, so it gets a second one loaded from the serialized
  // text, and the first stays available for the round trip below.
  SaveManager save(std::move(table));
  // Each key is read as every type, so a stored text also meets conversions it was not written
  // for. The loop ends at CutterSizeMultiplier, so a key placed after it in the enum is read only
  // if this bound moves too.
  for (int k = 0; k <= static_cast<int>(SaveKey::CutterSizeMultiplier); ++k) {
    const SaveKey key = static_cast<SaveKey>(k);
    save.GetInt(key, 1);
    save.GetInt64(key, 1);
    save.GetBool(key, true);
    save.GetFloat(key, 1.f);
    save.GetDouble(key, 1.0);
    save.GetString(key, "");
  }
  // The defaults passed here satisfy the checks themselves, so a save without these keys passes
  // and only a stored value that escapes its clamp can trap.
  Check(save.GetInt(SaveKey::CoinValue, 0) >= 0);
  Check(save.GetInt(SaveKey::LevelNumber, 1) >= 1);
  // Whatever was read is written so that it reads back the same, and writes the same bytes.
  const std::string written = first.Serialize();
  XmlSaveImplementation second(Scratch());
  Check(second.LoadBytes(written).empty());
  Check(second.Serialize() == written);
  return 0;
}

int Preferences(const uint8_t* data, size_t size) {
  const fs::path folder = Scratch() / "preferences";
  // The whole folder goes, not just the file, so nothing from an earlier input can affect this one
  // and a failure repeats from its single input.
  fs::remove_all(folder);
  WriteInput(folder / engine::PreferenceStore::kDefaultFileName, data, size);
  const auto dataFolder = engine::DataFolder::Open(folder);
  engine::PreferenceStore store(*dataFolder);
  for (const char* key : {"session_count", "analytics_device_id", ""}) {
    store.GetInt(key, 0);
    store.GetString(key, "");
    store.HasKey(key);
  }
  return 0;
}

namespace {

// One engine with every game component and the shipped content behind the fuzzed
// file, so nested prefabs and assets of the real game resolve.
engine::Engine& GameEngine() {
  static engine::Engine* engine = [] {
    auto* e = new engine::Engine();
    e->Resources().SetRoots({Scratch() / "content", STAMPEDE_SOURCE_CONTENT_DIR});
    SetUpGame(*e);
    return e;
  }();
  return *engine;
}

}  // namespace

int Template(const uint8_t* data, size_t size) {
  engine::Engine& engine = GameEngine();
  WriteInput(Scratch() / "content" / "Prefabs" / "Fuzzed.json", data, size);
  // The path is the same for every input, so a cached template would hide the file just written.
  engine.Resources().ClearCache();
  try {
    auto tpl = engine.Resources().Load<engine::Template>("Prefabs/Fuzzed");
    engine::GameObject* copy = engine.Instantiate(*tpl);
    // The engine outlives this call, so the copy must go now or objects would pile up from input
    // to input.
    engine.DestroyImmediate(copy);
  } catch (const engine::ContentError&) {}
  return 0;
}

int DataAsset(const uint8_t* data, size_t size) {
  engine::Engine& engine = GameEngine();
  WriteInput(Scratch() / "content" / "StaticData" / "Fuzzed.json", data, size);
  engine.Resources().ClearCache();
  try {
    auto level = engine.Resources().Load<LevelStaticData>("StaticData/Fuzzed");
    // Only a level that Load accepted gets here. With minGreenTime 3 and maxGreenTime 2, for
    // example, the loader has to refuse or correct the asset, or this traps.
    Check(level->timerDurationSeconds >= 1 && level->minGreenTime >= 1 && level->maxGreenTime >= level->minGreenTime &&
          level->minRedTime >= 1 && level->maxRedTime >= level->minRedTime);
  } catch (const engine::ContentError&) {}
  return 0;
}

int CommandLine(const uint8_t* data, size_t size) {
  std::vector<std::string> arguments;
  std::string current;
  // An empty line inside the input is an empty argument, but a final newline adds none: "a",
  // newline, newline, "b", newline gives "a", "" and "b".
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      arguments.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  if (!current.empty()) arguments.push_back(current);
  std::reverse(arguments.begin(), arguments.end());  // CLI11 takes them from the back
  Options options;
  CLI::App app;
  AddOptions(app, options);
  try {
    app.parse(arguments);
  } catch (const CLI::Error&) {
    return 0;
  }
  Check(options.frames >= -1 && options.levels >= 1 && (!options.level || *options.level >= 1));
  return 0;
}

int Replay(const uint8_t* data, size_t size) {
  const ReplayParseResult result = ParseReplay(std::span<const uint8_t>(data, size));
  if (result.replay) {
    // A replay that reads writes the same replay.
    const std::vector<uint8_t> again = SerializeReplay(*result.replay);
    Check(ParseReplay(std::span<const uint8_t>(again)).replay.has_value());
  }
  return 0;
}

}  // namespace fuzz
