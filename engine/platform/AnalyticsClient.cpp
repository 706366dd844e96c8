#include "engine/platform/AnalyticsClient.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <random>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <curl/curl.h>
#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "engine/platform/AnalyticsQueue.h"

#ifndef STAMPEDE_VERSION
// Ends up in the User-Agent header: without a build-supplied version the server sees
// "stoplight-stampede/dev".
#define STAMPEDE_VERSION "dev"
#endif

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Session ids are start times in ms; two clients started in the same millisecond
// still get different ones.
std::int64_t NewSessionId() {
  static std::atomic<std::int64_t> last{0};
  std::int64_t candidate = NowMs();
  std::int64_t previous = last.load();
  while (true) {
    // With last at 1000 and a clock that also reads 1000, this yields 1001. A clock set back still
    // gives a larger id than the one before. A failed exchange reloads previous, so the next round
    // starts from the other thread's id.
    std::int64_t next = std::max(candidate, previous + 1);
    if (last.compare_exchange_weak(previous, next)) return next;
  }
}

// Four 32-bit words of eight hex digits each make 32 characters. Digits come out lowest nibble
// first, so 0x1A2B3C4D becomes "d4c3b2a1"; the order does not matter for an id.
std::string NewDeviceId() {
  std::random_device device;
  std::string id;
  static constexpr char kHex[] = "0123456789abcdef";
  for (int word = 0; word < 4; ++word) {
    std::uint32_t bits = device();
    for (int nibble = 0; nibble < 8; ++nibble) {
      id += kHex[bits & 0xF];
      bits >>= 4;
    }
  }
  return id;
}

// Guards gObserver, which all clients in the process share; a client's own _mutex would not
// protect it from another client.
std::mutex gObserverMutex;
AnalyticsClient::Observer gObserver;

// libcurl's global set-up has to come before its other calls and happen once, even with several
// clients. Configure calls this before it inspects the endpoint or starts the worker.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What can be said about an endpoint without a connection.
struct EndpointInfo {
  bool valid = false;
  bool secure = false;  // https
  bool loopback = false;
  std::string origin;  // scheme://host[:port], safe to log (no path, query or password)
};

// Loopback by address, never by a prefix of the name ("127.0.0.1.example.com" is not).
bool IsLoopbackHost(std::string host) {
  if (host == "localhost") return true;
  // The URL parser returns an IPv6 host with its brackets, as in "[::1]", but inet_pton takes the
  // bare address.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  in_addr v4{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return ::inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

EndpointInfo InspectEndpoint(const std::string& endpoint) {
  EndpointInfo info;
  CURLU* url = curl_url();
  if (url == nullptr) return info;
  // Flags of 0 mean no scheme is guessed, so "example.com/events" fails to parse and info keeps
  // its defaults, with valid false.
  if (curl_url_set(url, CURLUPART_URL, endpoint.c_str(), 0) == CURLUE_OK) {
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    curl_url_get(url, CURLUPART_SCHEME, &scheme, 0);
    curl_url_get(url, CURLUPART_HOST, &host, 0);
    // Stays null unless the URL names a port, so origin shows ":8080" when it was written and no
    // default port otherwise.
    curl_url_get(url, CURLUPART_PORT, &port, 0);
    std::string schemeText = scheme ? scheme : "";
    std::string hostText = host ? host : "";
    info.valid = (schemeText == "http" || schemeText == "https") && !hostText.empty();
    info.secure = schemeText == "https";
    info.loopback = IsLoopbackHost(hostText);
    info.origin = schemeText + "://" + hostText + (port ? std::string(":") + port : "");
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
  }
  curl_url_cleanup(url);
  return info;
}

// Appends `text` as a JSON string, escaped as nlohmann's dump escapes it; a byte that
// does not belong to valid UTF-8 is written as U+FFFD.
void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20) {
            out += "\\u00";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
          } else {
            out.push_back(static_cast<char>(c));
          }
      }
      ++i;
      continue;
    }
    // The length of the sequence and the range of its second byte (no overlong forms,
    // no surrogates, nothing past U+10FFFF).
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
      length = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    }
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = k == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
    }
    if (valid) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  out.push_back('"');
}

void AppendInteger(std::string& out, std::int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

}  // namespace

// One queued event as a line of its own, its keys in order as in a JSON object
// (nlohmann's dump of the same object writes the same bytes), added to `out` with its
// newline. `out` keeps its room from one batch to the next, so this takes nothing from
// the heap once it has grown.
void AppendEventLine(std::string& out, std::string_view name, const EventProperties& properties,
                     std::string_view deviceId, std::int64_t sessionId, std::int64_t timeMs, std::int64_t sequence) {
  out += "{\"device_id\":";
  AppendJsonString(out, deviceId);
  out += ",\"event_properties\":{";
  bool first = true;
  for (const auto& [key, value] : properties) {
    if (!first) out.push_back(',');
    first = false;
    AppendJsonString(out, key);
    out.push_back(':');
    AppendInteger(out, value);
  }
  out += "},\"event_type\":";
  AppendJsonString(out, name);
  // Lets the server drop a copy when a reply was lost and the batch resent.
  out += ",\"insert_id\":\"";
  const std::size_t insertId = out.size() - 1;
  out.append(deviceId);
  out.push_back('-');
  AppendInteger(out, sessionId);
  out.push_back('-');
  AppendInteger(out, sequence);
  out.push_back('"');
  // A device id that a JSON string cannot hold as it is (ours are hex digits) is
  // written escaped, as every other string.
  if (std::any_of(deviceId.begin(), deviceId.end(), [](char ch) {
        const auto u = static_cast<unsigned char>(ch);
        return u < 0x20 || u >= 0x80 || ch == '"' || ch == '\\';
      })) {
    const std::string raw = out.substr(insertId + 1, out.size() - insertId - 2);
    out.resize(insertId);
    AppendJsonString(out, raw);
  }
  out += ",\"session_id\":";
  AppendInteger(out, sessionId);
  out += ",\"time\":";
  AppendInteger(out, timeMs);
  out += "}\n";
}

namespace {

// Delivered and Rejected both take the batch off the queue; Retry and Aborted leave it there. Only
// Retry counts as a failure and lengthens the backoff.
enum class UploadOutcome { Delivered, Retry, Rejected, Aborted };

// One easy handle for the worker's life, so connections are reused between batches.
class HttpUploader {
 public:
  // Keeps a reference to `abort`, so the flag must outlive the uploader. Run holds the uploader as
  // a local and passes the client's _stopping; Shutdown joins that thread before the client's
  // members go.
  HttpUploader(std::string endpoint, bool loopback, std::chrono::milliseconds timeout, const std::atomic<bool>& abort)
      : _endpoint(std::move(endpoint)), _loopback(loopback), _timeout(timeout), _abort(abort) {
    _curl = curl_easy_init();
    _multi = curl_multi_init();
    _headers = curl_slist_append(nullptr, "Content-Type: application/json");
  }
  ~HttpUploader() {
    curl_slist_free_all(_headers);
    if (_multi) curl_multi_cleanup(_multi);
    if (_curl) curl_easy_cleanup(_curl);
  }
  HttpUploader(const HttpUploader&) = delete;
  HttpUploader& operator=(const HttpUploader&) = delete;

  // Blocks until the request ends or _abort is set. `status` is 0 unless a response arrived, and
  // `error` is filled for Retry alone.
  UploadOutcome Post(const std::string& body, long& status, std::string& error) {
    status = 0;
    if (_curl == nullptr || _multi == nullptr) {
      error = "no curl handle";
      return UploadOutcome::Retry;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Clears the options of the previous request but keeps the handle usable, which is why each
    // option is set again below.
    curl_easy_reset(_curl);
    curl_easy_setopt(_curl, CURLOPT_URL, _endpoint.c_str());
    // Only the web: an endpoint from the command line must not reach files or other
    // protocols, and a redirect must not take the events (and the key) anywhere else.
    curl_easy_setopt(_curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(_curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(_curl, CURLOPT_NOSIGNAL, 1L);  // we run on a thread of our own
    curl_easy_setopt(_curl, CURLOPT_POST, 1L);
    // libcurl does not copy these bytes, so `body` must stay alive until the handle is removed
    // from _multi.
    curl_easy_setopt(_curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(_curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(_curl, CURLOPT_HTTPHEADER, _headers);
    curl_easy_setopt(_curl, CURLOPT_USERAGENT, "stoplight-stampede/" STAMPEDE_VERSION);
    curl_easy_setopt(_curl, CURLOPT_TIMEOUT_MS, static_cast<long>(_timeout.count()));
    curl_easy_setopt(_curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(_curl, CURLOPT_WRITEFUNCTION, &HttpUploader::DiscardBody);
    // A proxy from the environment must not swallow requests meant for this machine.
    if (_loopback) curl_easy_setopt(_curl, CURLOPT_NOPROXY, "*");

    // Driven step by step, so a shutdown aborts a hanging request within one step
    // instead of waiting for libcurl's own once-a-second progress call.
    curl_multi_add_handle(_multi, _curl);
    CURLcode code = CURLE_OK;
    bool aborted = false;
    while (true) {
      int running = 0;
      curl_multi_perform(_multi, &running);
      if (running == 0) {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(_multi, &left)) {
          if (message->msg == CURLMSG_DONE) code = message->data.result;
        }
        break;
      }
      // Checked after the perform step, so a request that has just finished still reports its real
      // result instead of being sent again in the next run.
      if (_abort.load()) {
        aborted = true;
        break;
      }
      // Returns early on socket activity, otherwise after kStepMs; without it the loop would spin.
      curl_multi_poll(_multi, nullptr, 0, kStepMs, nullptr);
    }
    // Reached on both ways out of the loop. The easy handle must be detached before the next Post
    // can add it again.
    curl_multi_remove_handle(_multi, _curl);
    if (aborted) return UploadOutcome::Aborted;
    if (code != CURLE_OK) {
      error = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code);
      return UploadOutcome::Retry;
    }
    curl_easy_getinfo(_curl, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200 && status < 300) return UploadOutcome::Delivered;
    // A request the server refuses as such will never be accepted: retrying it would
    // hold every later event behind it. Overload and timeouts are worth retrying.
    if (status >= 400 && status < 500 && status != 408 && status != 429) {
      return UploadOutcome::Rejected;
    }
    // Covers what is neither accepted nor refused for good: 408, 429, 5xx, and also 3xx, since
    // redirects are not followed.
    error = "HTTP status " + std::to_string(status);
    return UploadOutcome::Retry;
  }

 private:
  static constexpr int kStepMs = 10;
  // Must report the full size, because libcurl fails the transfer on a smaller number. Without a
  // write function the reply would go to stdout.
  static size_t DiscardBody(char*, size_t size, size_t count, void*) { return size * count; }

  std::string _endpoint;
  bool _loopback = false;
  std::chrono::milliseconds _timeout;
  const std::atomic<bool>& _abort;
  CURL* _curl = nullptr;
  CURLM* _multi = nullptr;
  curl_slist* _headers = nullptr;
};

}  // namespace

AnalyticsClient& AnalyticsClient::Instance() {
  static AnalyticsClient shared;
  return shared;
}

AnalyticsClient::AnalyticsClient() : _sessionId(NewSessionId()) {}

AnalyticsClient::AnalyticsClient(const DataFolder& folder, PreferenceStore& preferences, AnalyticsSettings settings)
    : AnalyticsClient() {
  Configure(folder, preferences, std::move(settings));
}

AnalyticsClient::~AnalyticsClient() { Shutdown(); }

void AnalyticsClient::Configure(const DataFolder& folder, PreferenceStore& preferences, AnalyticsSettings settings) {
  std::lock_guard serialized(_shutdownMutex);  // a shutdown must not race a new set-up
  std::lock_guard lock(_mutex);
  assert((!_configured || _shutDown) && "the analytics client is configured once per set-up");
  if (_configured && !_shutDown) {
    spdlog::error("[analytics] configured twice; the second set-up is ignored");
    return;
  }
  if (_shutDown) {
    // The worker has been joined. The sequence numbers go on, so insert ids stay unique.
    _sessionId = NewSessionId();
    _stopping = false;
    _shutDown = _warnedAfterShutdown = false;
    _initialized = _uploadsEnabled = false;
    _incoming.clear();
    _droppedBeforeConfigure = 0;
    _persistedSequence = _nextSequence - 1;
    _stats = AnalyticsStats{};
    _backoff = std::chrono::milliseconds{0};
    _nextAttempt = {};
  }
  if (settings.batchSize == 0) settings.batchSize = 1;
  if (settings.maxQueuedEvents == 0) settings.maxQueuedEvents = 1;
  _settings = std::move(settings);

  _deviceId = preferences.GetString(AnalyticsSettings::kDeviceIdKey);
  if (_deviceId.empty()) {
    _deviceId = NewDeviceId();
    preferences.SetString(AnalyticsSettings::kDeviceIdKey, _deviceId);
  }

  _queue = std::make_unique<AnalyticsQueue>(folder.File(_settings.queueFileName), _settings.maxQueuedEvents,
                                            _settings.maxQueuedBytes);
  _stats.queued = _queue->Size();
  _stats.dropped = _queue->Dropped();

  if (!_settings.endpoint.empty()) {
    InitCurlOnce();
    EndpointInfo endpoint = InspectEndpoint(_settings.endpoint);
    if (!endpoint.valid) {
      spdlog::error("[analytics] the endpoint is not an http(s) URL; events stay on this machine");
    } else if (!endpoint.secure && !endpoint.loopback) {
      // Decided before any connection: the events and the key never cross a network in the clear.
      spdlog::error(
          "[analytics] refused {}: plain http only reaches this machine (localhost, 127.0.0.1, ::1); "
          "use https; events stay on this machine",
          endpoint.origin);
    } else {
      _uploadsEnabled = true;
      spdlog::info("[analytics] uploads go to {}; {} event(s) waiting", endpoint.origin, _stats.queued);
    }
  } else {
    spdlog::info("[analytics] no endpoint: events stay on this machine");
  }

  _configured = true;
  _worker = std::thread([this] { Run(); });
}

void AnalyticsClient::Initialize(std::string_view apiKey) {
  {
    std::lock_guard lock(_mutex);
    if (!apiKey.empty()) _settings.apiKey = std::string(apiKey);
    _initialized = true;
  }
  // The worker may be in a wait with no deadline while uploads are not allowed, so events left by
  // an earlier run would sit there until something woke it.
  _wake.notify_all();
}

void AnalyticsClient::LogEvent(std::string_view name) { LogEvent(name, EventProperties{}); }

void AnalyticsClient::SetObserver(Observer observer) {
  std::lock_guard lock(gObserverMutex);
  gObserver = std::move(observer);
}

void AnalyticsClient::LogEvent(std::string_view name, const EventProperties& properties) {
  assert(!name.empty() && "analytics events have a name");
  {
    // A copy, called unlocked, so an observer may log or set a new observer.
    Observer observer;
    {
      std::lock_guard lock(gObserverMutex);
      observer = gObserver;
    }
    if (observer) observer(LoggedEvent{std::string(name), properties});
  }
  {
    std::lock_guard lock(_mutex);
    _record.push_back(LoggedEvent{std::string(name), properties});
    while (_record.size() > std::max<std::size_t>(_settings.maxQueuedEvents, 1)) _record.pop_front();
    if (_shutDown) {
      if (!_warnedAfterShutdown) {
        spdlog::warn("[analytics] event \"{}\" after shutdown is not queued", name);
        _warnedAfterShutdown = true;
      }
      return;
    }
    _incoming.push_back(PendingEvent{std::string(name), properties, NowMs(), _nextSequence++});
    // Before Configure nothing drains the list; keep it within the queue's own limit.
    if (!_configured && _incoming.size() > _settings.maxQueuedEvents) {
      _incoming.erase(_incoming.begin());
      ++_droppedBeforeConfigure;
    }
  }
  _wake.notify_all();
}

std::vector<LoggedEvent> AnalyticsClient::LoggedEvents() const {
  std::lock_guard lock(_mutex);
  return {_record.begin(), _record.end()};
}

// The Locked suffix marks helpers whose caller must hold _mutex.
bool AnalyticsClient::UploadPossibleLocked() const { return _uploadsEnabled && _initialized; }

bool AnalyticsClient::UploadDueLocked(Clock::time_point now) const {
  return UploadPossibleLocked() && _stats.queued > 0 && now >= _nextAttempt;
}

void AnalyticsClient::RecordFailureLocked() {
  ++_stats.failedAttempts;
  // With the default settings the waits run 2000, 4000, 8000 ms and so on to 256000, then stay at
  // 300000. A delivery sets _backoff to 0, so the next failure starts at 2000 again.
  _backoff = _backoff.count() == 0 ? _settings.retryBackoff : std::min(_backoff * 2, _settings.maxRetryBackoff);
  _nextAttempt = Clock::now() + _backoff;
}

void AnalyticsClient::Run() {
  std::unique_ptr<HttpUploader> uploader;
  if (_uploadsEnabled) {
    uploader = std::make_unique<HttpUploader>(_settings.endpoint, InspectEndpoint(_settings.endpoint).loopback,
                                              _settings.requestTimeout, _stopping);
  }

  std::unique_lock lock(_mutex);
  while (true) {
    auto ready = [&] { return _stopping.load() || !_incoming.empty() || UploadDueLocked(Clock::now()); };
    if (UploadPossibleLocked() && _stats.queued > 0) {
      _wake.wait_until(lock, _nextAttempt, ready);
    } else {
      _wake.wait(lock, ready);
    }

    // The two lists trade places, each keeping its room.
    std::vector<PendingEvent>& incoming = _draining;
    incoming.swap(_incoming);
    std::int64_t droppedEarly = std::exchange(_droppedBeforeConfigure, 0);
    const bool stopping = _stopping.load();
    lock.unlock();

    std::int64_t persisted = 0;
    if (!incoming.empty()) {
      _lines.clear();
      for (const PendingEvent& event : incoming)
        AppendEventLine(_lines, event.name, event.properties, _deviceId, _sessionId, event.timeMs, event.sequence);
      if (droppedEarly > 0) {
        spdlog::warn("[analytics] {} event(s) logged before set-up were dropped", droppedEarly);
      }
      _queue->AppendLines(_lines);
      persisted = incoming.back().sequence;
      incoming.clear();
    }

    lock.lock();
    if (persisted > 0) _persistedSequence = persisted;
    _stats.queued = _queue->Size();
    _stats.dropped = _queue->Dropped() + droppedEarly;
    _progress.notify_all();
    if (stopping) break;
    if (!uploader || !UploadDueLocked(Clock::now())) continue;

    const std::string apiKey = _settings.apiKey;
    const std::size_t batchSize = _settings.batchSize;
    lock.unlock();

    std::vector<json> batch = _queue->Front(batchSize);
    std::string body = json{{"api_key", apiKey}, {"events", batch}}.dump();
    long status = 0;
    std::string error;
    UploadOutcome outcome = uploader->Post(body, status, error);
    if (outcome == UploadOutcome::Delivered || outcome == UploadOutcome::Rejected) {
      _queue->PopFront(batch.size());
    }

    lock.lock();
    switch (outcome) {
      case UploadOutcome::Delivered:
        _stats.delivered += batch.size();
        ++_stats.batchesSent;
        _backoff = std::chrono::milliseconds{0};
        _nextAttempt = Clock::now();
        break;
      case UploadOutcome::Rejected:
        _stats.rejected += batch.size();
        spdlog::error("[analytics] the server refused a batch of {} event(s) (HTTP {}); dropped", batch.size(), status);
        break;
      case UploadOutcome::Retry:
        RecordFailureLocked();
        spdlog::warn("[analytics] upload failed ({}); retrying in {} ms", error, _backoff.count());
        break;
      case UploadOutcome::Aborted: break;  // shutting down; the batch is still in the queue file
    }
    _stats.queued = _queue->Size();
    _progress.notify_all();
  }
}

bool AnalyticsClient::Flush(std::chrono::milliseconds timeout) {
  std::unique_lock lock(_mutex);
  // After three events _nextSequence is 4 and the target 3. With none logged it is 0, which
  // _persistedSequence meets from the start.
  const std::int64_t target = _nextSequence - 1;
  auto done = [&] {
    bool persisted = _persistedSequence >= target && _incoming.empty();
    // With uploads off the wait ends once the events are handed to the queue, and the result is
    // still false while the queue holds any. An unconfigured client returns false at once.
    return _shutDown || _stopping.load() || (persisted && (!UploadPossibleLocked() || _stats.queued == 0));
  };
  if (_configured) _progress.wait_for(lock, timeout, done);
  return _configured && _persistedSequence >= target && _incoming.empty() && _stats.queued == 0;
}

// The flag is set under _mutex so the worker cannot miss it between testing its predicate and
// going to sleep. The join happens with _mutex released, because the worker needs it for its last
// pass. A client that was never configured has no thread to join.
void AnalyticsClient::Shutdown() {
  std::lock_guard serialized(_shutdownMutex);  // two callers must not both join
  {
    std::lock_guard lock(_mutex);
    if (_shutDown) return;
    _stopping = true;
  }
  _wake.notify_all();
  if (_worker.joinable()) _worker.join();
  std::lock_guard lock(_mutex);
  _shutDown = true;
  _progress.notify_all();
}

AnalyticsStats AnalyticsClient::Stats() const {
  std::lock_guard lock(_mutex);
  return _stats;
}

bool AnalyticsClient::IsConfigured() const {
  std::lock_guard lock(_mutex);
  return _configured && !_shutDown;
}

std::int64_t AnalyticsClient::SessionId() const {
  std::lock_guard lock(_mutex);
  return _sessionId;
}

bool AnalyticsClient::IsInitialized() const {
  std::lock_guard lock(_mutex);
  return _initialized;
}

bool AnalyticsClient::UploadsEnabled() const {
  std::lock_guard lock(_mutex);
  return _uploadsEnabled;
}

std::string AnalyticsClient::DeviceId() const {
  std::lock_guard lock(_mutex);
  return _deviceId;
}

}  // namespace engine
