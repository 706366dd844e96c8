/*
 * Drives an analytics client from outside and checks three things: the queue file it writes, the
 * events and counters it keeps in memory, and what reaches an HTTP server run by the test itself.
 * The fixture gives each test its own temporary folder and preferences, plus settings with short
 * retry waits. The local tests read the queue file back line by line; the integration tests pass
 * the test server's URL and call Initialize before they expect a request. Uploads happen on
 * another thread, so a test waits through Flush, Shutdown or polling before it reads the results.
 */
#include "engine/platform/AnalyticsClient.h"

#include <climits>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "tests/engine/platform/AnalyticsTestServer.h"
#include "tests/engine/platform/TempFolder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

// Element 0 is the queue's header and the events start at 1, so a file with three events gives
// four elements. A file that cannot be opened gives an empty vector, because the first getline
// fails. A line that is not valid JSON makes parse throw, which fails the test.
std::vector<json> QueueLines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

// Throws on an object without "event_type", so callers reading a queue file pass only the part
// after the header.
std::vector<std::string> EventNames(const std::vector<json>& events) {
  std::vector<std::string> names;
  for (const json& event : events) names.push_back(event.at("event_type"));
  return names;
}

// Polls a condition the worker thread makes true; the limit only keeps a broken build
// from hanging, it is not a speed requirement.
template <typename Condition>
bool Eventually(Condition condition, std::chrono::seconds limit = 20s) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is tried before the deadline is looked at, so one that already holds returns
  // true without sleeping.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// The queue file's lines are written by hand: each must be the bytes nlohmann's dump
// writes for the same event, whatever its names hold.
TEST(AnalyticsEventLine, IsWhatTheJsonLibraryWritesForTheEvent) {
  struct Case {
    std::string name;
    EventProperties properties;
    std::string deviceId;
  };
  // These cover the 64-bit limits, characters that JSON must escape, control bytes, and UTF-8
  // sequences of two, three and four bytes. The keys of the second case are deliberately unsorted:
  // nlohmann's default object orders them as attempts, b, coins, level, and the written line has
  // to match that order.
  const std::vector<Case> cases = {
      {"level_start", {}, "0a1b2c3d"},
      {"level_complete", {{"level", 12}, {"attempts", -3}, {"coins", INT64_MIN}, {"b", INT64_MAX}}, "ff00"},
      {"quote\" back\\ slash/", {{"tab\tnew\nline\r", 1}}, "id"},
      {std::string("ctl\x01\x1f\x7f\b\f", 8), {}, "d\"e\\v"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8f\x81", {{"\xc3\xbc", 2}}, "\xc3\xa9id"},
  };
  for (const Case& c : cases) {
    std::string line;
    AppendEventLine(line, c.name, c.properties, c.deviceId, 1735600000123, 1735600000456, 42);
    // The last three arguments are the session, the time and a counter. Session and counter also
    // end the insert_id, so device "ff00" gives "ff00-1735600000123-42".
    const json expected = {
        {"event_type", c.name},    {"event_properties", c.properties},
        {"device_id", c.deviceId}, {"session_id", 1735600000123},
        {"time", 1735600000456},   {"insert_id", c.deviceId + "-1735600000123-42"},
    };
    // Comparing the whole string also checks key order, spacing and the single newline that ends
    // the line.
    EXPECT_EQ(line, expected.dump() + "\n") << c.name;
  }
  // Bytes that are not UTF-8 (which the library refuses to write) still make a line
  // that reads back.
  std::string line;
  // The literal is split before "end" because a hex escape takes in every hex digit that follows
  // it, and the "e" would become part of \x80.
  AppendEventLine(line,
                  "bad\xff\xc3(\xed\xa0\x80"
                  "end",
                  {}, "id", 1, 2, 3);
  const json parsed = json::parse(line);
  // Each bad byte becomes one U+FFFD, written as ef bf bd. That is one for ff, one for c3, whose
  // next byte "(" does not continue it and is kept, and three for ed a0 80, which encodes a
  // surrogate and is not valid UTF-8.
  EXPECT_EQ(parsed["event_type"],
            "bad\xef\xbf\xbd\xef\xbf\xbd(\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"
            "end");
}

// GoogleTest builds a new fixture object for each test, so no queue file or device id carries over
// from one test to another. Tests that need a second start build another client on the same
// folder.
class AnalyticsFixture : public ::testing::Test {
 protected:
  // An empty endpoint means uploads stay off and events only queue. The waits between retries are
  // a few milliseconds, so tests that go through several failures still end quickly.
  AnalyticsSettings Settings(std::string endpoint = {}) const {
    AnalyticsSettings settings;
    settings.endpoint = std::move(endpoint);
    settings.retryBackoff = 10ms;
    settings.maxRetryBackoff = 40ms;
    settings.requestTimeout = 5000ms;
    return settings;
  }
  fs::path QueueFile() const { return _folder.File("analytics_queue.jsonl"); }

  // Declaration order matters: the folder is opened on the temporary path and the preferences are
  // built on the folder. Destruction runs the other way, so the temporary folder goes last.
  test::TempFolder _temp;
  DataFolder _folder = *DataFolder::Open(_temp.Path());
  PreferenceStore _preferences{_folder};
};

// ---- Local behaviour: no server involved ----

using AnalyticsClientTest = AnalyticsFixture;

TEST_F(AnalyticsClientTest, RemembersEveryEventInOrderForTheSummary) {
  AnalyticsClient client(_folder, _preferences, Settings());
  client.Initialize(AnalyticsSettings::kDefaultApiKey);
  client.LogEvent("session_start", {{"session_count", 1}});
  client.LogEvent("session_first");
  // 1LL << 40 does not fit in 32 bits, so a value narrowed anywhere on the way to memory or to the
  // file would show up below.
  client.LogEvent("level_started", {{"level_id", 3}, {"big", 1LL << 40}});
  client.Shutdown();
  client.LogEvent("level_failed", {{"level_id", 3}});  // after shutdown: memory only

  std::vector<LoggedEvent> expected = {{"session_start", {{"session_count", 1}}},
                                       {"session_first", {}},
                                       {"level_started", {{"level_id", 3}, {"big", 1LL << 40}}},
                                       {"level_failed", {{"level_id", 3}}}};
  EXPECT_EQ(client.LoggedEvents(), expected);
  std::vector<json> lines = QueueLines(QueueFile());
  ASSERT_EQ(lines.size(), 4u);  // header + the three events before shutdown
  EXPECT_EQ(lines[3]["event_properties"]["big"], 1LL << 40);
}

// The observer is set on the class, not on one client, so a single callback receives events from
// both the configured client and the one that was never set up.
TEST_F(AnalyticsClientTest, TheObserverSeesEveryEventOfEveryClientAsItIsLogged) {
  std::vector<LoggedEvent> seen;
  AnalyticsClient::SetObserver([&seen](const LoggedEvent& event) { seen.push_back(event); });
  AnalyticsClient configured(_folder, _preferences, Settings());
  AnalyticsClient unconfigured;
  configured.LogEvent("level_started", {{"level_id", 2}});
  unconfigured.LogEvent("session_first");
  // The callback holds a reference to the local vector, so it has to be removed before this test
  // ends. The event logged next also shows that removal takes effect: it is missing from the
  // expected list.
  AnalyticsClient::SetObserver(nullptr);
  configured.LogEvent("level_failed", {{"level_id", 2}});
  std::vector<LoggedEvent> expected = {{"level_started", {{"level_id", 2}}}, {"session_first", {}}};
  EXPECT_EQ(seen, expected);
}

TEST_F(AnalyticsClientTest, EventsLoggedBeforeConfigureAreQueued) {
  AnalyticsClient client;  // as the shared instance starts
  client.LogEvent("early", {{"n", 1}});
  EXPECT_FALSE(client.IsConfigured());
  client.Configure(_folder, _preferences, Settings());
  client.LogEvent("late");
  // The result is false because nothing can be delivered, yet after the call both events can be
  // read from the file.
  EXPECT_FALSE(client.Flush(5s));  // no endpoint: the events stay here
  std::vector<json> lines = QueueLines(QueueFile());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1]["event_type"], "early");
  // The early event was logged before the client had any preferences to take an id from, and its
  // line still carries the id.
  EXPECT_EQ(lines[1]["device_id"], client.DeviceId());
  EXPECT_EQ(lines[2]["event_type"], "late");
}

TEST_F(AnalyticsClientTest, DeviceIdIsMadeOnceAndKeptInThePreferences) {
  std::string first;
  std::int64_t firstSession = 0;
  {
    AnalyticsClient client(_folder, _preferences, Settings());
    first = client.DeviceId();
    firstSession = client.SessionId();
  }
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  // A new store built on the same folder finds the id, so it was saved there and is not just held
  // by the first store.
  EXPECT_EQ(PreferenceStore(_folder).GetString(AnalyticsSettings::kDeviceIdKey), first);

  PreferenceStore reread(_folder);
  AnalyticsClient again(_folder, reread, Settings());
  EXPECT_EQ(again.DeviceId(), first);
  EXPECT_NE(again.SessionId(), firstSession);  // a new start is a new session

  test::TempFolder otherTemp;
  DataFolder other = *DataFolder::Open(otherTemp.Path());
  PreferenceStore otherPreferences(other);
  // A different folder has no saved id, so the client there makes its own.
  EXPECT_NE(AnalyticsClient(other, otherPreferences, Settings()).DeviceId(), first);
}

// One client goes through three set-ups: this folder, the other folder, then this one again. Each
// queue file must hold only the events logged while its folder was in use, and returning to the
// first folder adds to its file instead of replacing it.
TEST_F(AnalyticsClientTest, AShutDownClientSetUpAgainQueuesInItsNewFolderAsANewSession) {
  test::TempFolder otherTemp;
  DataFolder other = *DataFolder::Open(otherTemp.Path());
  PreferenceStore otherPreferences(other);
  AnalyticsClient client(_folder, _preferences, Settings());
  client.LogEvent("first");
  const std::int64_t firstSession = client.SessionId();
  client.Shutdown();
  EXPECT_FALSE(client.IsConfigured());
  client.LogEvent("between");  // belongs to no set-up: memory only
  client.Configure(other, otherPreferences, Settings());
  EXPECT_TRUE(client.IsConfigured());
  client.LogEvent("second");
  client.Shutdown();
  client.Configure(_folder, _preferences, Settings());
  client.LogEvent("third");
  client.Shutdown();

  std::vector<json> here = QueueLines(QueueFile());
  std::vector<json> there = QueueLines(other.File("analytics_queue.jsonl"));
  here.erase(here.begin());  // the headers
  there.erase(there.begin());
  EXPECT_EQ(EventNames(here), (std::vector<std::string>{"first", "third"}));
  EXPECT_EQ(EventNames(there), (std::vector<std::string>{"second"}));
  EXPECT_EQ(here[0]["session_id"], firstSession);
  EXPECT_NE(here[1]["session_id"], firstSession) << "each set-up is a session of its own";
  // SessionId still answers after Shutdown, with the session of the latest set-up.
  EXPECT_EQ(here[1]["session_id"], client.SessionId());
  EXPECT_NE(here[0]["insert_id"], here[1]["insert_id"]);
  // The four are first, between, second and third; "between" is in neither file.
  EXPECT_EQ(client.LoggedEvents().size(), 4u) << "the run's record keeps every event";
}

TEST_F(AnalyticsClientTest, BoundedQueueDropsTheOldestAndCountsAcrossRuns) {
  AnalyticsSettings settings = Settings();
  settings.maxQueuedEvents = 5;
  {
    AnalyticsClient client(_folder, _preferences, settings);
    // Logs e0 to e7. With room for five, e0, e1 and e2 are pushed out, which gives the three
    // dropped events expected below.
    for (int i = 0; i < 8; ++i) client.LogEvent(std::string("e").append(std::to_string(i)));
    client.Flush(5s);
    EXPECT_EQ(client.Stats().queued, 5u);
    EXPECT_EQ(client.Stats().dropped, 3);
    // The run's own record in memory is held to the same limit: a long session does not grow.
    std::vector<LoggedEvent> record = client.LoggedEvents();
    ASSERT_EQ(record.size(), 5u);
    EXPECT_EQ(record.front().name, "e3");
    EXPECT_EQ(record.back().name, "e7");
  }
  std::vector<json> lines = QueueLines(QueueFile());
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0]["dropped"], 3);
  EXPECT_EQ(EventNames({lines.begin() + 1, lines.end()}), (std::vector<std::string>{"e3", "e4", "e5", "e6", "e7"}));

  // The second run starts with the five events left in the file. Adding n0 and n1 makes seven, so
  // e3 and e4 go, and the header's count rises from 3 to 5 instead of starting again.
  AnalyticsClient next(_folder, _preferences, settings);
  next.LogEvent("n0");
  next.LogEvent("n1");
  next.Shutdown();
  lines = QueueLines(QueueFile());
  EXPECT_EQ(lines[0]["dropped"], 5);
  EXPECT_EQ(EventNames({lines.begin() + 1, lines.end()}), (std::vector<std::string>{"e5", "e6", "e7", "n0", "n1"}));
}

TEST_F(AnalyticsClientTest, OnlyWebEndpointsEnableUploads) {
  for (const char* endpoint : {"file:///etc/passwd", "ftp://127.0.0.1/x", "not a url", "gopher://a"}) {
    // Each endpoint gets its own folder, so no client inherits the queue or device id of the one
    // before.
    test::TempFolder temp;
    DataFolder folder = *DataFolder::Open(temp.Path());
    PreferenceStore preferences(folder);
    AnalyticsClient client(folder, preferences, Settings(endpoint));
    EXPECT_FALSE(client.UploadsEnabled()) << endpoint;
  }
  AnalyticsClient web(_folder, _preferences, Settings("https://analytics.example/batch"));
  EXPECT_TRUE(web.UploadsEnabled());
}

// Decided at set-up, before any connection (nothing is initialised, nothing is sent):
// plain http only to this machine, judged by address, not by the start of the name.
TEST_F(AnalyticsClientTest, PlainHttpIsRefusedUnlessTheEndpointIsOnThisMachine) {
  struct Row {
    const char* endpoint;
    bool enabled;
  };
  // One refused row is a host name that merely begins with loopback digits, and another is an IPv6
  // address one away from loopback. The whole 127 block counts as this machine. The last row shows
  // that https is accepted for a remote address that plain http may not use.
  for (const Row& row :
       {Row{"http://192.0.2.7/collect", false}, Row{"http://analytics.example/batch", false},
        Row{"http://127.0.0.1.example.com/batch", false}, Row{"http://[::2]:8080/", false},
        Row{"http://127.0.0.1:9/batch", true}, Row{"http://127.3.4.5/", true}, Row{"http://[::1]:9/batch", true},
        Row{"http://localhost:9/", true}, Row{"https://192.0.2.7/collect", true}}) {
    test::TempFolder temp;
    DataFolder folder = *DataFolder::Open(temp.Path());
    PreferenceStore preferences(folder);
    AnalyticsClient client(folder, preferences, Settings(row.endpoint));
    EXPECT_EQ(client.UploadsEnabled(), row.enabled) << row.endpoint;
  }
}

TEST_F(AnalyticsClientTest, TheQueueStaysWithinItsBytesDroppingTheOldestAndSayingHowMany) {
  AnalyticsSettings settings = Settings();
  // Far too small for the 200 events below. Each line holds the 32-character device id twice, once
  // alone and once inside insert_id, so the lines need at least 200 * 64 = 12800 bytes.
  settings.maxQueuedBytes = 4096;
  std::ostringstream captured;
  auto previous = spdlog::default_logger();
  spdlog::set_default_logger(
      std::make_shared<spdlog::logger>("capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(captured)));
  {
    AnalyticsClient client(_folder, _preferences, settings);
    for (int i = 0; i < 200; ++i) client.LogEvent(std::string("e").append(std::to_string(i)), {{"padding", i}});
    client.Shutdown();
    EXPECT_GT(client.Stats().dropped, 0);
  }
  // The capturing logger writes to a local stream, so the earlier logger must be back before the
  // test returns.
  spdlog::set_default_logger(previous);
  std::vector<json> lines = QueueLines(QueueFile());
  ASSERT_GT(lines.size(), 1u);
  // The limit covers the event lines alone, so the header's text and its newline (the 1) are taken
  // off the file size.
  EXPECT_LE(fs::file_size(QueueFile()) - lines[0].dump().size() - 1, settings.maxQueuedBytes);
  EXPECT_EQ(lines.back()["event_type"], "e199") << "the newest stay";
  // Every event is either counted as dropped or still in the file. With 180 dropped there would be
  // 20 events and a header, and 180 + 21 - 1 = 200.
  EXPECT_EQ(lines[0]["dropped"].get<int>() + static_cast<int>(lines.size()) - 1, 200);
  EXPECT_NE(captured.str().find("dropped the"), std::string::npos) << captured.str();
}

// ---- With a real HTTP server on this machine ----

using AnalyticsClientIntegration = AnalyticsFixture;

TEST_F(AnalyticsClientIntegration, UploadsBatchesWithTheKeyAndEveryEventField) {
  test::AnalyticsTestServer server;
  ASSERT_TRUE(server.Listening());
  AnalyticsSettings settings = Settings(server.Url());
  settings.batchSize = 3;
  AnalyticsClient client(_folder, _preferences, settings);

  // Event times are wall-clock milliseconds, so the bounds come from system_clock, taken before
  // the first event is logged and after the last one is delivered.
  const auto before =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  // Not initialised yet: the events wait, so they leave in full batches.
  for (int i = 1; i <= 7; ++i) client.LogEvent("level_started", {{"level_id", i}});
  EXPECT_FALSE(client.Flush(5s));
  EXPECT_TRUE(server.Requests().empty());
  client.Initialize();  // the configured (default) key
  ASSERT_TRUE(client.Flush(20s));
  const auto after =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();

  std::vector<test::AnalyticsTestServer::Request> requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  std::vector<std::size_t> sizes;
  std::set<std::string> insertIds;
  // Runs on across the requests without being reset, so it checks the order between batches as
  // well as inside each one.
  std::int64_t expectedLevel = 1;
  for (const auto& request : requests) {
    EXPECT_EQ(request.contentType, "application/json");
    EXPECT_EQ(request.body["api_key"], "0be1910bb679ad25af6efab8b50a6121");
    sizes.push_back(request.body["events"].size());
    for (const json& event : request.body["events"]) {
      EXPECT_EQ(event["event_type"], "level_started");
      EXPECT_EQ(event["event_properties"], json({{"level_id", expectedLevel++}}));
      EXPECT_EQ(event["device_id"], client.DeviceId());
      EXPECT_EQ(event["session_id"], client.SessionId());
      EXPECT_GE(event["time"].get<std::int64_t>(), before);
      EXPECT_LE(event["time"].get<std::int64_t>(), after);
      insertIds.insert(event["insert_id"].get<std::string>());
    }
  }
  // Seven events in batches of three leave as 3, 3 and 1.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{3, 3, 1}));
  // A set drops repeats, so seven entries mean that no two events share an insert_id.
  EXPECT_EQ(insertIds.size(), 7u);
  EXPECT_EQ(client.Stats().delivered, 7u);
  EXPECT_EQ(QueueLines(QueueFile()).size(), 1u);  // only the header is left
}

// A key passed to Initialize takes the place of the one in the settings.
TEST_F(AnalyticsClientIntegration, InitializeWithAKeyUsesThatKey) {
  test::AnalyticsTestServer server;
  AnalyticsClient client(_folder, _preferences, Settings(server.Url()));
  client.Initialize("ffffffffffffffffffffffffffffffff");
  client.LogEvent("session_first");
  ASSERT_TRUE(client.Flush(20s));
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].body["api_key"], "ffffffffffffffffffffffffffffffff");
}

TEST_F(AnalyticsClientIntegration, KeepsEventsWhileTheServerIsDownAndDeliversThemWhenItIsBack) {
  int port = 0;
  {
    test::AnalyticsTestServer probe;  // find a free port, then leave it closed
    port = probe.Port();
  }
  AnalyticsClient client(_folder, _preferences, Settings("http://127.0.0.1:" + std::to_string(port) + "/batch"));
  client.Initialize();
  client.LogEvent("a");
  client.LogEvent("b");
  // Waiting for three failures shows that the client keeps trying, and that the checks below see a
  // queue that has survived several attempts.
  ASSERT_TRUE(Eventually([&] { return client.Stats().failedAttempts >= 3; }));
  EXPECT_EQ(client.Stats().queued, 2u);
  EXPECT_EQ(QueueLines(QueueFile()).size(), 3u);
  // Logged while the client is still retrying; it must arrive after a and b.
  client.LogEvent("c");

  test::AnalyticsTestServer server(port);
  ASSERT_TRUE(server.Listening());
  ASSERT_TRUE(client.Flush(20s));
  EXPECT_EQ(EventNames(server.AcceptedEvents()), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(QueueLines(QueueFile()).size(), 1u);
  client.Shutdown();  // closes its kept-alive connection before the server stops
}

TEST_F(AnalyticsClientIntegration, RetriesWithAGrowingBackoff) {
  test::AnalyticsTestServer server;
  // Four failures and then the default 200 make five requests. 429 is retried just like the 5xx
  // statuses, unlike the 400 used in a later test.
  server.ScriptStatuses({500, 503, 429, 500});
  AnalyticsSettings settings = Settings(server.Url());
  settings.retryBackoff = 30ms;
  settings.maxRetryBackoff = 120ms;
  AnalyticsClient client(_folder, _preferences, settings);
  client.Initialize();
  client.LogEvent("level_completed", {{"level_id", 2}});
  ASSERT_TRUE(client.Flush(20s));

  std::vector<test::AnalyticsTestServer::Request> requests = server.Requests();
  ASSERT_EQ(requests.size(), 5u);
  // Each wait is at least the backoff: 30, 60, 120, then capped at 120 ms.
  const std::chrono::milliseconds minimum[] = {30ms, 60ms, 120ms, 120ms};
  for (std::size_t i = 1; i < requests.size(); ++i) {
    // Only the lower bound is checked, since a busy machine can make any wait longer.
    EXPECT_GE(requests[i].at - requests[i - 1].at, minimum[i - 1]) << "wait before attempt " << i;
    EXPECT_EQ(requests[i].body["events"], requests[0].body["events"]);  // the same batch again
  }
  EXPECT_EQ(client.Stats().failedAttempts, 4u);
  EXPECT_EQ(server.AcceptedEvents().size(), 1u);
}

TEST_F(AnalyticsClientIntegration, EventsLeftOfflineAreSentByTheNextStart) {
  int port = 0;
  {
    test::AnalyticsTestServer probe;
    port = probe.Port();
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/batch";
  std::int64_t firstSession = 0;
  {
    AnalyticsClient offline(_folder, _preferences, Settings(url));
    offline.Initialize();
    offline.LogEvent("session_start", {{"session_count", 1}});
    firstSession = offline.SessionId();
    // A failed attempt proves that the event was tried and not delivered before this client goes
    // away.
    ASSERT_TRUE(Eventually([&] { return offline.Stats().failedAttempts >= 1; }));
  }  // shut down with the event undelivered

  test::AnalyticsTestServer server(port);
  // A fresh store reads the device id back from the folder, as a new process would, which is why
  // both events carry the same one.
  PreferenceStore preferences(_folder);
  AnalyticsClient online(_folder, preferences, Settings(url));
  online.Initialize();
  online.LogEvent("session_start", {{"session_count", 2}});
  ASSERT_TRUE(online.Flush(20s));

  std::vector<json> events = server.AcceptedEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["event_properties"]["session_count"], 1);
  // The leftover event keeps the session it was logged in and does not take that of the run that
  // sends it.
  EXPECT_EQ(events[0]["session_id"], firstSession);
  EXPECT_EQ(events[1]["session_id"], online.SessionId());
  EXPECT_EQ(events[0]["device_id"], events[1]["device_id"]);
}

TEST_F(AnalyticsClientIntegration, ARefusedBatchIsDroppedAndTheQueueMovesOn) {
  test::AnalyticsTestServer server;
  server.ScriptStatuses({400});
  AnalyticsClient client(_folder, _preferences, Settings(server.Url()));
  client.Initialize();
  client.LogEvent("refused");
  // The refusal has to be seen before the next event is logged. Otherwise both could travel in one
  // batch and be dropped together.
  ASSERT_TRUE(Eventually([&] { return client.Stats().rejected == 1; }));
  client.LogEvent("accepted");
  ASSERT_TRUE(client.Flush(20s));
  EXPECT_EQ(EventNames(server.AcceptedEvents()), std::vector<std::string>{"accepted"});
  // A refused batch counts as rejected, not as a failed attempt, and is not sent again.
  EXPECT_EQ(client.Stats().failedAttempts, 0u);
}

// The server is running, but its URL is never given to the client, so its empty request list shows
// that nothing was sent. The queue still fills up: three events and the header.
TEST_F(AnalyticsClientIntegration, NoEndpointMeansNoConnection) {
  test::AnalyticsTestServer server;
  AnalyticsClient client(_folder, _preferences, Settings());
  client.Initialize();
  for (int i = 0; i < 3; ++i) client.LogEvent("session_start", {{"session_count", i}});
  EXPECT_FALSE(client.Flush(5s));
  client.Shutdown();
  EXPECT_FALSE(client.UploadsEnabled());
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(client.Stats().failedAttempts, 0u);
  EXPECT_EQ(QueueLines(QueueFile()).size(), 4u);
}

// The handler holds the first upload until the test lets it go: if logging waited for
// the upload, the test could not reach the release and the hold would time out.
TEST_F(AnalyticsClientIntegration, LoggingNeverWaitsForAnUpload) {
  test::AnalyticsTestServer server;
  server.HoldRequests(10s);
  AnalyticsClient client(_folder, _preferences, Settings(server.Url()));
  client.Initialize();
  client.LogEvent("first");
  // The server records a request before it starts holding it, so from here on an upload is known
  // to be in flight.
  ASSERT_TRUE(server.WaitForRequests(1));
  for (int i = 0; i < 100; ++i) client.LogEvent("during", {{"i", i}});
  EXPECT_EQ(client.LoggedEvents().size(), 101u);
  server.ReleaseHeldRequests();
  ASSERT_TRUE(client.Flush(20s));
  // The hold ended because the test released it, so all hundred calls returned while the upload
  // was still waiting.
  EXPECT_FALSE(server.AnyHoldTimedOut());
  EXPECT_EQ(server.AcceptedEvents().size(), 101u);
}

// Shutting down must not wait for a slow server; the batch in flight stays queued.
TEST_F(AnalyticsClientIntegration, ShutdownAbortsAnUploadInFlight) {
  test::AnalyticsTestServer server;
  server.HoldRequests(10s);
  AnalyticsClient client(_folder, _preferences, Settings(server.Url()));
  client.Initialize();
  client.LogEvent("level_failed", {{"level_id", 1}});
  // Without this wait, Shutdown could run before the upload had started, and the test would not
  // exercise the abort.
  ASSERT_TRUE(server.WaitForRequests(1));
  client.Shutdown();
  EXPECT_FALSE(server.AnyHoldTimedOut());  // returned while the server still held it
  EXPECT_EQ(client.Stats().delivered, 0u);
  std::vector<json> lines = QueueLines(QueueFile());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["event_type"], "level_failed");
}

// A quit waits a bounded time for a server that never answers, and a port where
// nothing listens: Flush gives up, Shutdown aborts, the events stay for the next run.
TEST_F(AnalyticsClientIntegration, QuittingAgainstAHangingOrRefusingEndpointKeepsTheEventsQueued) {
  test::AnalyticsTestServer hanging;
  // Much longer than the 250 ms given to Flush, so the hold cannot end by itself in the middle of
  // the check. The server outlives both rounds of the loop, and its destructor releases whatever
  // is still held.
  hanging.HoldRequests(30s);
  for (const std::string& endpoint : {hanging.Url(), std::string("http://127.0.0.1:1/batch")}) {
    test::TempFolder temp;
    DataFolder folder = *DataFolder::Open(temp.Path());
    PreferenceStore preferences(folder);
    AnalyticsClient client(folder, preferences, Settings(endpoint));
    client.Initialize();
    client.LogEvent("level_failed", {{"level_id", 1}});
    EXPECT_FALSE(client.Flush(250ms)) << endpoint;
    client.Shutdown();
    EXPECT_EQ(client.Stats().delivered, 0u);
    std::vector<json> lines = QueueLines(folder.File("analytics_queue.jsonl"));
    ASSERT_EQ(lines.size(), 2u) << endpoint;
    EXPECT_EQ(lines[1]["event_type"], "level_failed");
  }
  EXPECT_FALSE(hanging.AnyHoldTimedOut()) << "the held request was abandoned, not waited out";
}

TEST_F(AnalyticsClientIntegration, TheApiKeyNeverReachesTheLog) {
  const std::string key = "1234567890abcdef1234567890abcdef";
  std::ostringstream captured;
  auto previous = spdlog::default_logger();
  auto capture =
      std::make_shared<spdlog::logger>("capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(captured));
  // Everything is captured down to trace level, so a key written by even the most detailed message
  // would be found.
  capture->set_level(spdlog::level::trace);
  spdlog::set_default_logger(capture);
  spdlog::set_level(spdlog::level::trace);
  {
    test::AnalyticsTestServer server;
    // The first event meets 500, is retried and then gets 400, which produces both the failure and
    // the refusal message looked for below. The second event gets the default 200.
    server.ScriptStatuses({500, 400});
    AnalyticsClient client(_folder, _preferences, Settings(server.Url() + "?x=1"));
    client.Initialize(key);
    client.LogEvent("one");
    ASSERT_TRUE(Eventually([&] { return client.Stats().rejected == 1; }));
    client.LogEvent("two");
    client.Flush(20s);
    client.Shutdown();
    // The key did travel in the request, so its absence from the log is not just because it was
    // never used.
    EXPECT_EQ(server.Requests().back().body["api_key"], key);
  }
  // Client and server are gone by now, so neither writes to the captured stream while it is read.
  spdlog::set_default_logger(previous);
  spdlog::set_level(spdlog::level::warn);
  const std::string log = captured.str();
  // Finding both messages proves that the capture worked; an empty log would pass the key check
  // without showing anything.
  EXPECT_NE(log.find("upload failed"), std::string::npos) << log;
  EXPECT_NE(log.find("refused"), std::string::npos) << log;
  EXPECT_EQ(log.find(key), std::string::npos) << log;
}

}  // namespace
}  // namespace engine
