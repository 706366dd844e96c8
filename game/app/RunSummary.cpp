/*
 * Gathers events, analytics and attempt results in memory during a run, then turns them into one
 * JSON document and saves it. Events and analytics become JSON as they arrive, so ToJson only
 * copies them in, while attempts stay plain structs until then. Write uses none of that state: it
 * saves whatever document it is handed.
 */
#include "game/app/RunSummary.h"

#include <filesystem>
#include <fstream>

#include <spdlog/spdlog.h>

void RunSummary::RecordEvent(int64_t frame, CustomEventType type, const EventPayload* payload) {
  nlohmann::json p = nullptr;
  if (payload) {
    p = nlohmann::json::object();
    // A value of a type not tested here leaves no key behind. An object is recorded by its name at
    // this moment, so the entry stays readable after the object is gone; an empty reference gives
    // null.
    for (const auto& [key, value] : payload->Values()) {
      if (auto* i = std::get_if<int32_t>(&value))
        p[key] = *i;
      else if (auto* b = std::get_if<bool>(&value))
        p[key] = *b;
      else if (auto* s = std::get_if<std::string>(&value))
        p[key] = *s;
      else if (auto* g = std::get_if<engine::Ref<engine::GameObject>>(&value))
        p[key] = g->Get() ? nlohmann::json(g->Get()->Name()) : nlohmann::json(nullptr);
    }
  }
  // The payload key is there either way: null when no payload came, {} when it held no values.
  _events.push_back({{"frame", frame}, {"type", ToString(type)}, {"payload", p}});
}

void RunSummary::RecordAnalytics(const std::string& event, nlohmann::json properties) {
  _analytics.push_back({{"event", event}, {"properties", std::move(properties)}});
}

nlohmann::json RunSummary::ToJson(int coinsBefore, int coinsAfter, int64_t frames, double gameSeconds,
                                  double realSeconds, std::optional<int64_t> drawnFrames) const {
  // With no attempts the defaults stand in: result "none" and zeros.
  AttemptResult last = _attempts.empty() ? AttemptResult{} : _attempts.back();
  nlohmann::json levels = nlohmann::json::array();
  for (const auto& a : _attempts)
    levels.push_back({{"result", a.result},
                      {"level_number", a.levelNumber},
                      {"level_built", a.levelBuilt},
                      {"survivors", a.survivors},
                      {"coins_before", a.coinsBefore},
                      {"coins_after", a.coinsAfter},
                      {"frames", a.frames}});
  // The coins here are the caller's figures, while each entry of "levels" carries its own
  // attempt's.
  nlohmann::json summary = {{"result", last.result},
                            {"level_number", last.levelNumber},
                            {"level_built", last.levelBuilt},
                            {"survivors", last.survivors},
                            {"coins_before", coinsBefore},
                            {"coins_after", coinsAfter},
                            {"frames", frames},
                            {"game_seconds", gameSeconds},
                            {"real_seconds", realSeconds},
                            {"events", _events},
                            {"analytics", _analytics},
                            {"levels", levels}};
  if (drawnFrames) summary["drawn_frames"] = *drawnFrames;
  return summary;
}

bool RunSummary::Write(const std::string& path, const nlohmann::json& summary) const {
  std::filesystem::path target(path);
  std::filesystem::path tmp = target;
  // Appends to the file name itself: out.json gives out.json.tmp in the same folder.
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      spdlog::error("summary: cannot write {}", tmp.string());
      return false;
    }
    out << summary.dump(2) << '\n';
    // Buffered output may fail only now, on a full disk for example; returning here leaves the old
    // summary in place.
    if (!out.flush()) {
      spdlog::error("summary: cannot write {}", tmp.string());
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, target, ec);
  if (ec) {
    spdlog::error("summary: cannot replace {}: {}", target.string(), ec.message());
    return false;
  }
  return true;
}
