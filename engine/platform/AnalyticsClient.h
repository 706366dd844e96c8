#pragma once
// The analytics client: logs named events with integer properties, keeps them in a
// bounded queue file in the data folder and, when an endpoint is configured, uploads
// them in JSON batches over HTTP(S) on a background thread that never blocks the
// caller. Failed uploads stay queued and are retried with a doubling backoff. With no
// endpoint nothing leaves the machine. Every logged event is also remembered in
// memory, in order, for the run summary.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"

namespace engine {

class AnalyticsQueue;

using EventProperties = std::map<std::string, std::int64_t, std::less<>>;

// One event as its line in the queue file, added to `out` with its newline: the JSON
// object nlohmann's dump writes for it, byte for byte, its keys in order. `out` keeps
// its room, so once it has grown this takes nothing from the heap.
void AppendEventLine(std::string& out, std::string_view name, const EventProperties& properties,
                     std::string_view deviceId, std::int64_t sessionId, std::int64_t timeMs, std::int64_t sequence);

// What the game logged, as the run summary reports it.
struct LoggedEvent {
  std::string name;
  EventProperties properties;
  bool operator==(const LoggedEvent&) const = default;
};

struct AnalyticsSettings {
  static constexpr std::string_view kDefaultApiKey = "0b9e7d21f4a6c83e5d17a90c42b6e8f1";
  static constexpr std::string_view kDeviceIdKey = "analytics_device_id";  // preference key

  std::string endpoint;                              // https URL (plain http only to this machine); empty: uploads off
  std::string apiKey = std::string(kDefaultApiKey);  // sent with each batch, never logged
  std::string queueFileName = "analytics_queue.jsonl";  // in the data folder
  std::size_t maxQueuedEvents = 1000;                   // past this the oldest are dropped
  std::size_t maxQueuedBytes = 256u << 10;              // so are they past this many bytes of events
  std::size_t batchSize = 50;                           // events per request, at least 1
  std::chrono::milliseconds retryBackoff{2000};         // wait after the first failure
  std::chrono::milliseconds maxRetryBackoff{300000};    // the doubling stops here
  std::chrono::milliseconds requestTimeout{10000};      // one whole request
};

struct AnalyticsStats {
  std::size_t queued = 0;          // waiting in the queue file
  std::int64_t dropped = 0;        // lost to the queue limit, over all runs
  std::size_t delivered = 0;       // accepted by the server in this run
  std::size_t rejected = 0;        // refused for good by the server (4xx) and dropped
  std::size_t failedAttempts = 0;  // uploads that will be retried
  std::size_t batchesSent = 0;     // accepted requests
};

class AnalyticsClient {
 public:
  // The shared default client. It records events from the start; the program
  // configures it with the data folder and settings before the first scene.
  static AnalyticsClient& Instance();

  AnalyticsClient();  // unconfigured: events are only remembered until Configure
  AnalyticsClient(const DataFolder& folder, PreferenceStore& preferences, AnalyticsSettings settings = {});
  ~AnalyticsClient();  // Shutdown()
  AnalyticsClient(const AnalyticsClient&) = delete;
  AnalyticsClient& operator=(const AnalyticsClient&) = delete;

  // Opens the queue file, reads or makes the device id (kept in `preferences`), and
  // starts the background thread. Events logged before go to the queue now. Once per
  // set-up: a client that was shut down may be configured again (the program's next
  // session, perhaps in another folder), as a new session of its own: nothing logged
  // in between is queued, and what the last set-up queued stays in its own file.
  void Configure(const DataFolder& folder, PreferenceStore& preferences, AnalyticsSettings settings = {});

  // Allows uploads, with this API key; an empty key keeps the configured one.
  void Initialize(std::string_view apiKey = {});
  void LogEvent(std::string_view name);
  void LogEvent(std::string_view name, const EventProperties& properties);

  // The events logged in this run, oldest first: the newest `maxQueuedEvents` of them,
  // so a long session holds no more than the queue does.
  std::vector<LoggedEvent> LoggedEvents() const;

  // Sees every event logged on any client, on the logging thread, as it is logged
  // (the run summary records them). Empty: none.
  using Observer = std::function<void(const LoggedEvent&)>;
  static void SetObserver(Observer observer);

  // Waits until every event logged so far is in the queue file and, when uploads are
  // on, delivered. True when nothing is left waiting. For tests and orderly exits.
  bool Flush(std::chrono::milliseconds timeout);
  // Writes what is pending to the queue file, aborts an upload in flight (its events
  // stay queued for the next run) and stops the thread. Later events are only
  // remembered in memory. Safe to call more than once.
  void Shutdown();

  AnalyticsStats Stats() const;
  // Configured and not shut down since.
  bool IsConfigured() const;
  bool IsInitialized() const;
  bool UploadsEnabled() const;  // an endpoint is configured
  std::string DeviceId() const;
  std::int64_t SessionId() const;

 private:
  struct PendingEvent {
    std::string name;
    EventProperties properties;
    std::int64_t timeMs = 0;    // since the epoch, when logged
    std::int64_t sequence = 0;  // 1, 2, ... within this client
  };

  void Run();
  bool UploadDueLocked(std::chrono::steady_clock::time_point now) const;
  bool UploadPossibleLocked() const;
  void RecordFailureLocked();

  mutable std::mutex _mutex;
  std::mutex _shutdownMutex;
  std::condition_variable _wake;       // the worker: new events, Initialize, Shutdown
  std::condition_variable _progress;   // Flush: the worker finished a step
  std::atomic<bool> _stopping{false};  // also read by an upload in flight to abort
  std::thread _worker;

  AnalyticsSettings _settings;
  std::unique_ptr<AnalyticsQueue> _queue;  // the worker's alone once it runs
  std::string _deviceId;
  std::int64_t _sessionId;  // ms since the epoch at construction or set-up again, unique per process
  bool _configured = false;
  bool _initialized = false;
  bool _uploadsEnabled = false;
  bool _shutDown = false;
  bool _warnedAfterShutdown = false;

  std::deque<LoggedEvent> _record;           // the run's newest events, in order
  std::vector<PendingEvent> _incoming;       // logged, not yet in the queue file
  std::vector<PendingEvent> _draining;       // the worker's: the events it is writing
  std::string _lines;                        // the worker's: their lines
  std::int64_t _droppedBeforeConfigure = 0;  // pending events over the limit before Configure
  std::int64_t _nextSequence = 1;
  std::int64_t _persistedSequence = 0;  // every event up to this one is in the queue

  AnalyticsStats _stats;
  std::chrono::milliseconds _backoff{0};  // 0 after a success
  std::chrono::steady_clock::time_point _nextAttempt{};
};

}  // namespace engine
