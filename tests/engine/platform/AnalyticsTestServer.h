#pragma once
// A real HTTP server on 127.0.0.1 that plays the analytics service in tests: it keeps
// every request it receives and answers with statuses the test scripts.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace engine::test {

class AnalyticsTestServer {
 public:
  using Clock = std::chrono::steady_clock;

  struct Request {
    nlohmann::json body;
    std::string contentType;
    Clock::time_point at;
  };

  // Port 0: any free port. Listening (the kernel queues connections) once this returns.
  explicit AnalyticsTestServer(int port = 0) {
    _server.Post("/batch",
                 [this](const httplib::Request& request, httplib::Response& response) { Handle(request, response); });
    _port = port == 0 ? _server.bind_to_any_port("127.0.0.1") : (_server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (_port > 0) {
      _thread = std::thread([this] { _server.listen_after_bind(); });
      // stop() is ignored until the accept loop runs, so wait for it here.
      while (!_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ~AnalyticsTestServer() { Stop(); }

  void Stop() {
    ReleaseHeldRequests();
    _server.stop();
    if (_thread.joinable()) _thread.join();
  }

  bool Listening() const { return _port > 0; }
  int Port() const { return _port; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/batch"; }

  // The next requests get these statuses, in order; after that 200.
  void ScriptStatuses(std::vector<int> statuses) {
    std::lock_guard lock(_mutex);
    _statuses.assign(statuses.begin(), statuses.end());
  }
  // Requests wait inside the handler until released (or for `limit` at most).
  void HoldRequests(std::chrono::milliseconds limit) {
    std::lock_guard lock(_mutex);
    _holding = true;
    _holdLimit = limit;
  }
  void ReleaseHeldRequests() {
    {
      std::lock_guard lock(_mutex);
      _holding = false;
    }
    _changed.notify_all();
  }
  bool AnyHoldTimedOut() const {
    std::lock_guard lock(_mutex);
    return _holdTimedOut;
  }

  std::vector<Request> Requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
  }
  // The events of every accepted (2xx) request, in arrival order.
  std::vector<nlohmann::json> AcceptedEvents() const {
    std::lock_guard lock(_mutex);
    return _accepted;
  }
  bool WaitForRequests(std::size_t count, std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::unique_lock lock(_mutex);
    return _changed.wait_for(lock, limit, [&] { return _requests.size() >= count; });
  }
  bool WaitForAcceptedEvents(std::size_t count, std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::unique_lock lock(_mutex);
    return _changed.wait_for(lock, limit, [&] { return _accepted.size() >= count; });
  }

 private:
  void Handle(const httplib::Request& request, httplib::Response& response) {
    std::unique_lock lock(_mutex);
    _requests.push_back(
        {nlohmann::json::parse(request.body, nullptr, false), request.get_header_value("Content-Type"), Clock::now()});
    const std::size_t mine = _requests.size() - 1;
    _changed.notify_all();
    if (_holding) {
      if (!_changed.wait_for(lock, _holdLimit, [&] { return !_holding; })) _holdTimedOut = true;
    }
    int status = 200;
    if (!_statuses.empty()) {
      status = _statuses.front();
      _statuses.pop_front();
    }
    if (status >= 200 && status < 300 && _requests[mine].body.contains("events")) {
      for (const auto& event : _requests[mine].body["events"]) _accepted.push_back(event);
    }
    _changed.notify_all();
    response.status = status;
    response.set_content("{}", "application/json");
  }

  httplib::Server _server;
  std::thread _thread;
  int _port = -1;
  mutable std::mutex _mutex;
  std::condition_variable _changed;
  std::deque<int> _statuses;
  std::vector<Request> _requests;
  std::vector<nlohmann::json> _accepted;
  bool _holding = false;
  bool _holdTimedOut = false;
  std::chrono::milliseconds _holdLimit{0};
};

}  // namespace engine::test
