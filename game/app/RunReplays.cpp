#include "game/app/RunReplays.h"

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/PreferenceStore.h"
#include "game/core/LevelController.h"
#include "game/save/SaveManager.h"
#include "game/save/XmlSaveImplementation.h"
#include "game/services/AmplitudeManager.h"

namespace fs = std::filesystem;

namespace {

glm::vec2 WindowSize(const engine::InputState& state) {
  const glm::ivec2 size = state.WindowSize();
  return {static_cast<float>(std::max(size.x, 1)), static_cast<float>(std::max(size.y, 1))};
}

}  // namespace

// ---------------------------------------------------------------- recording

RunRecorder::RunRecorder(engine::InputSystem& input, Identity identity, fs::path bestRunFolder, bool wholeRun)
    : _input(input), _identity(std::move(identity)), _bestRunFolder(std::move(bestRunFolder)), _wholeRun(wholeRun) {
  _input.SetRecorder([this](const engine::TickInput& tick) {
    // Before the first level only the latest tick can become an attempt's first.
    if (!_wholeRun && !_attemptStart) _ticks.clear();
    _ticks.push_back(tick);
  });
}

RunRecorder::~RunRecorder() { _input.SetRecorder(nullptr); }

void RunRecorder::BeforeTick(engine::Engine& engine) {
  // A load may be asked for and made within one tick (a button's click), so every
  // tick keeps its start: a plain copy, no allocation.
  _tickStartRandom = engine.Rng();
  if (_tickStartFirstStart == 0)
    if (SaveManager* save = SaveManager::Instance()) _tickStartFirstStart = save->GetInt(SaveKey::FirstStart, 0);
}

void RunRecorder::AttemptStarted(int levelNumber) {
  if (_ticks.empty()) return;
  // The progress as the load found it: a click that led to it (the next level) has
  // already counted; the first-start mark is set by the level itself, so it is the
  // one from before the tick.
  Start start;
  start.randomState = _tickStartRandom.State();
  if (SaveManager* save = SaveManager::Instance()) {
    start.levelNumber = save->GetInt(SaveKey::LevelNumber, 1);
    start.coins = save->GetInt(SaveKey::CoinValue, 0);
  }
  start.firstStart = _tickStartFirstStart;
  start.forcedLevel = LevelController::ForcedLevel.value_or(0);
  start.toggleToRun = _input.State().ToggleToRun();
  _attemptStart = start;
  _attemptTick = _ticks.size() - 1;  // this tick's input was taken before the load
  _attemptLevel = levelNumber;
  if (!_wholeRun) {
    // The attempts before are over: only this one can still become a best run.
    _ticks.erase(_ticks.begin(), _ticks.begin() + static_cast<std::ptrdiff_t>(_attemptTick));
    _attemptTick = 0;
  }
  if (!_firstStart) {
    _firstStart = start;
    _firstTick = _attemptTick;
  }
}

void RunRecorder::AttemptEnded(const std::string& result, int survivors) {
  if (!_attemptStart || _bestRunFolder.empty() || result != "win") return;
  Replay run = From(*_attemptStart, _attemptTick, _ticks.size());
  run.result = result;
  run.survivors = survivors;
  const fs::path file = BestRunFile(_bestRunFolder, _attemptLevel);
  if (std::error_code ec; fs::exists(file, ec)) {
    ReplayParseResult kept = ReadReplayFile(file);
    // A kept run of other content or another version can no longer be watched: replace it.
    if (kept.replay && ReplayMismatch(*kept.replay, run.gameVersion, run.contentDigest).empty() &&
        kept.replay->result == "win" &&
        (kept.replay->survivors > survivors ||
         (kept.replay->survivors == survivors && kept.replay->ticks.size() <= run.ticks.size())))
      return;
  }
  if (WriteReplayFile(file, run)) spdlog::info("best run of level {} kept ({} survivors)", _attemptLevel, survivors);
}

std::optional<Replay> RunRecorder::WholeRun(const std::string& result, int survivors) const {
  if (!_firstStart || !_wholeRun) return std::nullopt;
  Replay run = From(*_firstStart, _firstTick, _ticks.size());
  run.result = result;
  run.survivors = survivors;
  return run;
}

Replay RunRecorder::From(const Start& start, size_t firstTick, size_t endTick) const {
  Replay r;
  r.gameVersion = _identity.gameVersion;
  r.contentDigest = _identity.contentDigest.valid() ? _identity.contentDigest.get() : std::string();
  r.seed = _identity.seed;
  r.sessionCount = _identity.sessionCount;
  r.randomState = start.randomState;
  r.levelNumber = start.levelNumber;
  r.coins = start.coins;
  r.firstStart = start.firstStart;
  r.forcedLevel = start.forcedLevel;
  r.toggleToRun = start.toggleToRun;
  r.windowWidth = _input.State().WindowSize().x;
  r.windowHeight = _input.State().WindowSize().y;
  r.ticks.assign(_ticks.begin() + static_cast<std::ptrdiff_t>(firstTick),
                 _ticks.begin() + static_cast<std::ptrdiff_t>(endTick));
  return r;
}

// ---------------------------------------------------------------- playback

RunPlayback::RunPlayback(engine::InputSystem& input, Replay replay) : _input(input), _replay(std::move(replay)) {
  _input.Settings().SetToggleToRun(_replay.toggleToRun);
  _input.SetPlayback([this](engine::TickInput& tick) { return Feed(tick); });
}

RunPlayback::~RunPlayback() { _input.SetPlayback(nullptr); }

void RunPlayback::BeforeTick(engine::Engine& engine) {
  if (_anchored || !engine.Scenes().SwitchDue()) return;
  _anchored = true;
  if (!engine.Rng().SetState(_replay.randomState))
    spdlog::error("the replay's random state does not fit; it may differ");
}

bool RunPlayback::Feed(engine::TickInput& tick) {
  if (!_anchored) {
    tick = engine::TickInput{};
    return true;
  }
  if (_next >= _replay.ticks.size()) return false;
  tick = _replay.ticks[_next++];
  // Exact in a window of the recorded size (the ratio is then 1).
  tick.position *= WindowSize(_input.State()) /
                   glm::vec2(static_cast<float>(_replay.windowWidth), static_cast<float>(_replay.windowHeight));
  return true;
}

bool PrepareScratchFolder(const fs::path& scratch, const fs::path& playerFolder, const Replay& replay) {
  std::error_code ec;
  fs::remove_all(scratch, ec);
  fs::create_directories(scratch, ec);
  if (ec) {
    spdlog::error("{}: cannot be made for the replay: {}", scratch.string(), ec.message());
    return false;
  }
  // The player's own switches and options, then the replay's progress over them.
  XmlSaveImplementation save(playerFolder);
  save.Load();
  SaveManager progress(std::make_unique<XmlSaveImplementation>(scratch));
  for (SaveKey key : {SaveKey::SoundState, SaveKey::VibrationState}) {
    const std::string name(SaveKeyName(key));
    if (save.HasKey(name)) progress.saver->SetValue(name, save.GetString(name));
  }
  progress.SetInt(SaveKey::LevelNumber, replay.levelNumber);
  progress.SetInt(SaveKey::CoinValue, replay.coins);
  progress.SetInt(SaveKey::FirstStart, replay.firstStart);
  progress.Save();

  const fs::path preferences = playerFolder / engine::PreferenceStore::kDefaultFileName;
  if (const engine::FileRead text = engine::ReadWholeFile(preferences); text.status == engine::ReadStatus::Ok)
    engine::WriteFileAtomically(scratch / engine::PreferenceStore::kDefaultFileName, text.bytes);
  auto folder = engine::DataFolder::Open(scratch);
  if (!folder) return false;
  engine::PreferenceStore store(*folder);
  store.SetInt(AmplitudeManager::kSessionCountKey, replay.sessionCount);
  return true;
}
