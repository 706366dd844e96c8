/*
 * Exercises the replay format from end to end: writing a run to bytes, reading it back, refusing
 * damaged or forged data, and comparing a replay with the running game's version and content. Most
 * tests start from SampleRun, whose tick positions are fixed because the round trip looks at some
 * of them by index. The bytes end in a checksum, so plain damage is caught there; the forgery
 * cases change the bytes and then repair the checksum with WithChecksum to reach the checks behind
 * it. The remaining tests cover the random state, the content digest and the files on disk.
 */
#include "game/replay/Replay.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Random.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Key;
using engine::TickInput;

// A short run: a wait, a tap on a button, a hold of the run key, Esc.
Replay SampleRun() {
  Replay r;
  r.gameVersion = "1.2.3";
  r.contentDigest = "00112233aabbccdd";
  r.seed = 42;
  // Taken from a source seeded with 7 while the seed above is 42, so a reader that rebuilt the
  // state from the seed would be found out.
  r.randomState = engine::RandomSource(7).State();
  r.levelNumber = 3;
  r.coins = 120;
  r.firstStart = 1;
  r.sessionCount = 9;
  r.forcedLevel = 2;
  r.toggleToRun = true;
  r.result = "win";
  r.survivors = 11;
  r.windowWidth = 720;
  r.windowHeight = 1280;
  TickInput idle;
  // The ticks end up as 0-99 idle, 100 pointer down, 101-130 held, 131 up, 132 Escape down,
  // 133-137 Escape held and 138-337 released, 338 in all. Adding or removing one shifts the
  // indices used in RoundTripsEveryField.
  r.ticks.assign(100, idle);
  TickInput down = idle;
  down.pointer = down.screen = {true, true, false};
  down.pressedBy = engine::PointerSource::Mouse;
  down.position = {360.25f, 1001.5f};
  r.ticks.push_back(down);
  // Copied from the press with only the down flag cleared, so the pointer stays held at the same
  // position and with the same source.
  TickInput held = down;
  held.pointer.down = held.screen.down = false;
  r.ticks.insert(r.ticks.end(), 30, held);
  TickInput up = held;
  up.pointer = up.screen = {false, false, true};
  up.position = {361.f, 1000.f};
  r.ticks.push_back(up);
  TickInput released = up;
  released.pointer.up = released.screen.up = false;
  TickInput escape = released;
  escape.keysDown.set(static_cast<size_t>(Key::Escape));
  escape.keysHeld.set(static_cast<size_t>(Key::Escape));
  r.ticks.push_back(escape);
  TickInput escapeHeld = released;
  escapeHeld.keysHeld.set(static_cast<size_t>(Key::Escape));
  r.ticks.insert(r.ticks.end(), 5, escapeHeld);
  r.ticks.insert(r.ticks.end(), 200, released);
  return r;
}

// Swaps the last four bytes for a checksum that fits the rest. The input must already end in a
// trailer: with fewer than four bytes the subtraction below would wrap round.
std::vector<uint8_t> WithChecksum(std::vector<uint8_t> bytes) {
  // The trailer is FNV-1a 32 over everything before it.
  bytes.resize(bytes.size() - 4);
  uint32_t h = 2166136261u;
  for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
  // Lowest byte first: a hash of 0x01020304 is appended as 04 03 02 01.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(h >> (8 * i)));
  return bytes;
}

TEST(Replay, RoundTripsEveryField) {
  const Replay r = SampleRun();
  const std::vector<uint8_t> bytes = SerializeReplay(r);
  ReplayParseResult read = ParseReplay(bytes);
  // Must stop the test on failure, because the next line dereferences the result.
  ASSERT_TRUE(read.replay) << read.error;
  const Replay& p = *read.replay;
  EXPECT_EQ(p.gameVersion, r.gameVersion);
  EXPECT_EQ(p.contentDigest, r.contentDigest);
  EXPECT_EQ(p.seed, r.seed);
  EXPECT_EQ(p.randomState, r.randomState);
  EXPECT_EQ(p.levelNumber, 3);
  EXPECT_EQ(p.coins, 120);
  EXPECT_EQ(p.firstStart, 1);
  EXPECT_EQ(p.sessionCount, 9);
  EXPECT_EQ(p.forcedLevel, 2);
  EXPECT_TRUE(p.toggleToRun);
  EXPECT_EQ(p.result, "win");
  EXPECT_EQ(p.survivors, 11);
  EXPECT_EQ(p.windowWidth, 720);
  EXPECT_EQ(p.windowHeight, 1280);
  // Positions are kept where a press goes down or up, exactly; between, the last one.
  ASSERT_EQ(p.ticks.size(), r.ticks.size());
  // Position is left out of this loop because it is not kept for every tick; the three checks
  // after it cover the press, a held tick and the release.
  for (size_t i = 0; i < r.ticks.size(); ++i) {
    EXPECT_EQ(p.ticks[i].pointer, r.ticks[i].pointer) << i;
    EXPECT_EQ(p.ticks[i].screen, r.ticks[i].screen) << i;
    EXPECT_EQ(p.ticks[i].pressedBy, r.ticks[i].pressedBy) << i;
    EXPECT_EQ(p.ticks[i].keysDown, r.ticks[i].keysDown) << i;
    EXPECT_EQ(p.ticks[i].keysHeld, r.ticks[i].keysHeld) << i;
    EXPECT_EQ(p.ticks[i].keysUp, r.ticks[i].keysUp) << i;
  }
  EXPECT_EQ(p.ticks[100].position, glm::vec2(360.25f, 1001.5f));
  EXPECT_EQ(p.ticks[120].position, glm::vec2(360.25f, 1001.5f));
  EXPECT_EQ(p.ticks[131].position, glm::vec2(361.f, 1000.f));
  // The same bytes again: nothing is lost or invented on the way.
  EXPECT_EQ(SerializeReplay(p), bytes);
  // Runs of equal ticks take a few bytes each; the random state is most of the file.
  EXPECT_LT(bytes.size(), r.randomState.size() * 8 + 200);
}

TEST(Replay, TheRandomStateRestoresTheSameSequence) {
  engine::RandomSource a(5);
  // Moves the source on by one value, so the state copied is one from the middle of a sequence and
  // not a fresh seed.
  a.Value();
  engine::RandomSource b(99);
  ASSERT_TRUE(b.SetState(a.State()));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Range(0, 1000000), b.Range(0, 1000000));
  std::vector<uint64_t> broken = a.State();
  broken.pop_back();
  // Draws from a copy, so that looking at the next value does not advance b itself.
  const float before = engine::RandomSource(b).Value();
  EXPECT_FALSE(b.SetState(broken));
  EXPECT_FALSE(b.SetState({}));
  EXPECT_EQ(b.Value(), before) << "a refused state leaves the source as it was";
}

TEST(Replay, EveryTruncationAndEveryFlippedByteIsRefused) {
  const std::vector<uint8_t> bytes = SerializeReplay(SampleRun());
  // Runs from the empty input to one byte short of the whole, so the complete, valid file is never
  // among the cuts.
  for (size_t n = 0; n < bytes.size(); ++n) {
    ReplayParseResult read = ParseReplay(std::span(bytes).first(n));
    EXPECT_FALSE(read.replay) << "cut at " << n;
    EXPECT_FALSE(read.error.empty());
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::vector<uint8_t> bad = bytes;
    // XOR with a value other than zero changes the byte whatever it held, so no round tests an
    // undamaged file.
    bad[i] ^= 0x5a;
    EXPECT_FALSE(ParseReplay(bad).replay) << "byte " << i;
  }
}

struct Forgery {
  std::string name;
  // The vector still has its old four-byte trailer when this runs, so an insertion meant for the
  // body must go before the last four bytes.
  std::function<void(std::vector<uint8_t>&)> change;  // on the bytes before the checksum is made good
  std::string message;
};

class ReplayForgery : public testing::TestWithParam<Forgery> {};

// Files with a good checksum that still make no sense (a later format, hostile counts).
TEST_P(ReplayForgery, IsRefusedWithAReason) {
  std::vector<uint8_t> bytes = SerializeReplay(SampleRun());
  GetParam().change(bytes);
  // The checksum is mended after the change; otherwise the file would be refused for that alone
  // and the message looked for would not be the one given.
  ReplayParseResult read = ParseReplay(WithChecksum(bytes));
  ASSERT_FALSE(read.replay);
  EXPECT_NE(read.error.find(GetParam().message), std::string::npos) << read.error;
}

// Offsets in the sample: magic 4, version 2, "1.2.3" 1+5, digest 1+16, seed 8, then the
// random state's size.
constexpr size_t RandomSizeAt = 4 + 2 + 6 + 17 + 8;

using testing_support::PrintTo;

// By the offsets above, b[4] is the version's low byte, b[6] the length of "1.2.3", raised from 5
// to 127, and RandomSizeAt comes to 37. The extra byte goes in ahead of the trailer, so the mended
// checksum covers it.
INSTANTIATE_TEST_SUITE_P(Files, ReplayForgery,
                         testing::Values(Forgery{"LaterFormat", [](auto& b) { b[4] = 2; }, "format 2"},
                                         Forgery{"HugeTextLength", [](auto& b) { b[6] = 0x7f; }, "length"},
                                         Forgery{"HugeRandomState",
                                                 [](auto& b) {
                                                   // 313 as a varint (0xb9 0x02) becomes 0xff 0x7f: 16383 words.
                                                   b[RandomSizeAt] = 0xff;
                                                   // Seven bits count in each byte, lowest first: 127 +
                                                   // 127 * 128 = 16383. The size still takes two bytes,
                                                   // so nothing behind it moves.
                                                   b[RandomSizeAt + 1] = 0x7f;
                                                 },
                                                 "random state"},
                                         Forgery{"TrailingBytes", [](auto& b) { b.insert(b.end() - 4, uint8_t{0}); },
                                                 "follow"},
                                         Forgery{"NotAReplay", [](auto& b) { b[0] = 'X'; }, "not a replay"}),
                         [](const testing::TestParamInfo<Forgery>& info) { return info.param.name; });

TEST(Replay, AMismatchNamesWhatDiffers) {
  const Replay r = SampleRun();
  // An empty string is the answer for a match, so callers can test for that.
  EXPECT_EQ(ReplayMismatch(r, "1.2.3", "00112233aabbccdd"), "");
  EXPECT_NE(ReplayMismatch(r, "1.3.0", "00112233aabbccdd").find("game version 1.2.3, this is 1.3.0"),
            std::string::npos);
  EXPECT_NE(ReplayMismatch(r, "1.2.3", "ffff").find("other content"), std::string::npos);
}

TEST(Replay, TheContentDigestFollowsNamesAndBytes) {
  testing_support::TempDir dir;
  dir.Write("a/one.json", "{}");
  dir.Write("a/Sub/two.json", "[1]");
  const std::string first = ContentDigest({dir.Path() / "a"});
  EXPECT_EQ(first.size(), 16u);
  EXPECT_EQ(ContentDigest({dir.Path() / "a"}), first);
  dir.Write("a/Sub/two.json", "[2]");
  const std::string changed = ContentDigest({dir.Path() / "a"});
  EXPECT_NE(changed, first);
  // The contents stay the same and only the name differs, so a digest over the bytes alone would
  // not change here.
  std::filesystem::rename(dir.Path() / "a/Sub/two.json", dir.Path() / "a/Sub/three.json");
  const std::string renamed = ContentDigest({dir.Path() / "a"});
  EXPECT_NE(renamed, changed);
  // A file larger than the pieces it is read in counts to its last byte.
  std::string music(200 * 1024, 'x');
  dir.Write("a/music.wav", music);
  const std::string withMusic = ContentDigest({dir.Path() / "a"});
  EXPECT_NE(withMusic, renamed);
  // The size stays the same and only the final byte differs, so a reader that dropped the last
  // piece would give the old digest.
  music.back() = 'y';
  dir.Write("a/music.wav", music);
  EXPECT_NE(ContentDigest({dir.Path() / "a"}), withMusic);
}

TEST(Replay, FilesAreWrittenAndReadWhole) {
  testing_support::TempDir dir;
  // The "replays" folder does not exist yet, so writing has to create it.
  const auto file = dir.Path() / "replays" / "level-1.replay";
  ASSERT_TRUE(WriteReplayFile(file, SampleRun()));
  ReplayParseResult read = ReadReplayFile(file);
  ASSERT_TRUE(read.replay) << read.error;
  EXPECT_EQ(read.replay->ticks.size(), SampleRun().ticks.size());
  // A file that is not there comes back as an error naming it, in the same result type as a parse
  // failure.
  ReplayParseResult missing = ReadReplayFile(dir.Path() / "none.replay");
  EXPECT_FALSE(missing.replay);
  EXPECT_NE(missing.error.find("none.replay"), std::string::npos);
}

}  // namespace
