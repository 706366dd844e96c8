/*
 * Drives an event queue that lives in a JSON-lines file, with a header line holding the dropped
 * count and one event per line after it. Tests append or hand-write events, then usually open a
 * second queue on the same path to check what was really persisted. Order, the size limit and the
 * dropped count must all survive that reopening.
 */
#include "engine/platform/AnalyticsQueue.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/engine/platform/TempFolder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json Event(const std::string& name) { return json{{"event_type", name}, {"event_properties", json::object()}}; }

std::vector<std::string> Names(const std::vector<json>& events) {
  std::vector<std::string> names;
  for (const json& event : events) names.push_back(event["event_type"]);
  return names;
}

std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class AnalyticsQueueTest : public ::testing::Test {
 protected:
  test::TempFolder _temp;
  // Initialised from _temp, so it must stay declared after it.
  fs::path _file = _temp.Path() / "queue.jsonl";
};

TEST_F(AnalyticsQueueTest, DropsTheOldestPastTheLimitAndRemembersHowMany) {
  {
    AnalyticsQueue queue(_file, 3);
    queue.Append({Event("a"), Event("b")});
    // Five events against a limit of 3: the two oldest, a and b, go, and Dropped() becomes 2.
    queue.Append({Event("c"), Event("d"), Event("e")});
    EXPECT_EQ(Names(queue.Front(10)), (std::vector<std::string>{"c", "d", "e"}));
    EXPECT_EQ(queue.Dropped(), 2);
  }
  std::vector<std::string> lines = Lines(_file);
  // One header line plus the three kept events.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(json::parse(lines[0])["dropped"], 2);

  AnalyticsQueue reopened(_file, 3);
  // The count continues from the header's 2; f pushes out c, which makes 3.
  reopened.Append({Event("f")});
  EXPECT_EQ(reopened.Dropped(), 3);
  EXPECT_EQ(Names(reopened.Front(10)), (std::vector<std::string>{"d", "e", "f"}));
}

TEST_F(AnalyticsQueueTest, DeliveredEventsLeaveTheFile) {
  {
    AnalyticsQueue queue(_file, 10);
    queue.Append({Event("a"), Event("b"), Event("c")});
    // Front only reads; the events stay queued until PopFront removes them.
    EXPECT_EQ(Names(queue.Front(2)), (std::vector<std::string>{"a", "b"}));
    queue.PopFront(2);
  }
  AnalyticsQueue reopened(_file, 10);
  EXPECT_EQ(Names(reopened.Front(10)), std::vector<std::string>{"c"});
  // Delivered events are not losses, so popping must leave this count alone.
  EXPECT_EQ(reopened.Dropped(), 0);
}

// A crash can leave a half-written last line; the rest of the queue must survive.
TEST_F(AnalyticsQueueTest, UnreadableLinesAreDroppedAndCounted) {
  std::ofstream(_file) << R"({"format":1,"dropped":4})"
                          "\n"
                       << Event("a").dump() << "\n"
                       << R"({"no_type": 1})"
                          "\n"
                       << Event("b").dump() << "\n"
                       << R"({"event_type": "c", "ev)";
  AnalyticsQueue queue(_file, 10);
  EXPECT_EQ(Names(queue.Front(10)), (std::vector<std::string>{"a", "b"}));
  // 4 from the header, plus the line without event_type and the cut-off last line.
  EXPECT_EQ(queue.Dropped(), 6);
  // Repaired on disk at once, so the next start reads the same.
  EXPECT_EQ(Lines(_file).size(), 3u);
  EXPECT_EQ(AnalyticsQueue(_file, 10).Dropped(), 6);
}

TEST_F(AnalyticsQueueTest, ALowerLimitTrimsAnOlderQueue) {
  { AnalyticsQueue(_file, 10).Append({Event("a"), Event("b"), Event("c")}); }
  // The limit applies on opening, before anything is appended: three stored events, one kept, two
  // counted.
  AnalyticsQueue queue(_file, 1);
  EXPECT_EQ(Names(queue.Front(10)), std::vector<std::string>{"c"});
  EXPECT_EQ(queue.Dropped(), 2);
}

}  // namespace
}  // namespace engine
