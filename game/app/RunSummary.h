#pragma once
// What a run did, written as JSON by --summary: the result of each attempt, the
// coins, the frames and times, every bus event raised and every analytics event.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/core/CustomEventType.h"
#include "game/core/EventPayload.h"

struct AttemptResult {
  std::string result = "none";  // "win", "lose" or "none"
  int levelNumber = 0;
  int levelBuilt = 0;
  int survivors = 0;
  int coinsBefore = 0;
  int coinsAfter = 0;
  int64_t frames = 0;
};

class RunSummary {
 public:
  void RecordEvent(int64_t frame, CustomEventType type, const EventPayload* payload);
  void RecordAnalytics(const std::string& event, nlohmann::json properties);
  std::vector<AttemptResult>& Attempts() { return _attempts; }
  const nlohmann::json& Events() const { return _events; }

  // The whole summary; the top-level result fields are the last attempt's. `frames`
  // counts game ticks; a windowed run gives its drawn frames beside them.
  nlohmann::json ToJson(int coinsBefore, int coinsAfter, int64_t frames, double gameSeconds, double realSeconds,
                        std::optional<int64_t> drawnFrames = std::nullopt) const;
  // Writes to a temporary file beside `path`, then renames it over.
  bool Write(const std::string& path, const nlohmann::json& summary) const;

 private:
  nlohmann::json _events = nlohmann::json::array();
  nlohmann::json _analytics = nlohmann::json::array();
  std::vector<AttemptResult> _attempts;
};
