/*
 * Turns a recorded run into bytes and back, moves those bytes to and from disk, and computes the
 * content digest a replay is compared by. SerializeReplay appends header, runs of equal ticks and
 * checksum through Writer; ParseReplay checks the checksum first, then takes the same fields in
 * the same order through Reader. The two functions must change together: a field added, dropped or
 * moved in one alone shifts every later read. Reader keeps its first error, so the parser can read
 * several fields in a row and test once before it relies on them.
 */
#include "game/replay/Replay.h"

#include <spdlog/fmt/fmt.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

constexpr char Magic[4] = {'S', 'S', 'R', 'P'};
// Limits a file must keep; they are far above anything a real run makes and keep a
// hostile file from asking for gigabytes.
constexpr size_t MaxTextLength = 64;
constexpr size_t MaxRandomWords = 1024;
// 60 * 60 * 60 * 24 is 5,184,000 ticks. ParseReplay checks the tick count against this before it
// reserves memory for the ticks.
constexpr uint64_t MaxTicks = 60ull * 60 * 60 * 24;  // a day of play at 60 ticks a second
constexpr size_t ChecksumSize = 4;
static_assert(engine::KeyCount <= 64, "a tick keeps the keys in 64 bits");

// Run masks: which parts of a tick follow the run's length.
constexpr uint8_t HasFlags = 1;
constexpr uint8_t HasKeys = 2;
// The three masks are separate bits, so a mask byte lies between 0 and 7; ParseReplay refuses a
// larger one.
constexpr uint8_t HasPosition = 4;

// FNV-1a: XOR the byte in, then multiply, with unsigned arithmetic wrapping at 32 bits. The order
// of the bytes matters, and empty input gives the starting value.
uint32_t Fnv1a32(std::span<const uint8_t> bytes) {
  uint32_t h = 2166136261u;
  for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
  return h;
}

// Appends values to a growing byte buffer, low byte first whatever the machine's own byte order:
// U16 of 0x1234 gives 34 12.
class Writer {
 public:
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + n);
  }
  void U8(uint8_t v) { out.push_back(v); }
  void U16(uint16_t v) { U8(v & 0xff), U8(v >> 8); }
  void U32(uint32_t v) { U16(v & 0xffff), U16(v >> 16); }
  void U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  // Seven bits a byte, lowest group first, with the top bit set on every byte but the last. 300
  // becomes AC 02: the low seven bits 0x2C with the top bit set, then the remaining 2. Values
  // below 128 take one byte.
  void Var(uint64_t v) {
    while (v >= 0x80) {
      U8(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    U8(static_cast<uint8_t>(v));
  }
  void Int(int32_t v) { Var((static_cast<uint64_t>(static_cast<uint32_t>(v)) << 1) ^ (v < 0 ? ~uint64_t{0} : 0)); }
  void Text(const std::string& s) {
    Var(s.size());
    Bytes(s.data(), s.size());
  }
  std::vector<uint8_t> out;
};

// Reads with every length checked; the first failure sticks and names what was read.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : _bytes(bytes) {}
  bool Ok() const { return _error.empty(); }
  const std::string& Error() const { return _error; }
  // Later failures are ignored, since they usually follow from the first one and would hide the
  // cause.
  void Fail(const std::string& what) {
    if (_error.empty()) _error = what;
  }
  bool AtEnd() const { return _at == _bytes.size(); }

  // After a failure it returns 0 and no longer advances, so callers may go on reading without a
  // check after each value, as long as they test Ok() before they use the results.
  uint8_t U8(const char* what) {
    if (!Ok()) return 0;
    if (_at >= _bytes.size()) {
      Fail(fmt::format("the file ends inside {}", what));
      return 0;
    }
    return _bytes[_at++];
  }
  uint16_t U16(const char* what) {
    // The low byte is read in its own statement because C++ does not fix which operand of | is
    // evaluated first; in one expression the two bytes could swap. U32 does the same with its
    // halves.
    const uint8_t low = U8(what);
    return static_cast<uint16_t>(low | (U8(what) << 8));
  }
  uint32_t U32(const char* what) {
    const uint16_t low = U16(what);
    return low | static_cast<uint32_t>(U16(what)) << 16;
  }
  uint64_t U64(const char* what) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(U8(what)) << (8 * i);
    return v;
  }
  uint64_t Var(const char* what) {
    uint64_t v = 0;
    // Ten bytes at most (shifts 0 to 63); if the tenth still has its top bit set, the value is
    // refused.
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b = U8(what);
      if (!Ok()) return 0;
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      if ((b & 0x80) == 0) return v;
    }
    Fail(fmt::format("{} is not a number", what));
    return 0;
  }
  int32_t Int(const char* what) {
    uint64_t z = Var(what);
    // The low bit carries the sign and the rest the magnitude: 6 gives 3, 5 gives 2 ^ -1 = -3. The
    // work is done in 64 bits so that the range test comes before the narrowing.
    int64_t v = static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1);
    if (v < INT32_MIN || v > INT32_MAX) {
      Fail(fmt::format("{} is out of range", what));
      return 0;
    }
    return static_cast<int32_t>(v);
  }
  std::string Text(const char* what) {
    uint64_t n = Var(what);
    if (!Ok()) return {};
    // _at never passes the end, so the subtraction cannot wrap; adding n to _at instead could
    // overflow for a huge n.
    if (n > MaxTextLength || n > _bytes.size() - _at) {
      Fail(fmt::format("{} has a length of {}", what, n));
      return {};
    }
    std::string s(reinterpret_cast<const char*>(_bytes.data() + _at), n);
    _at += n;
    return s;
  }

 private:
  std::span<const uint8_t> _bytes;
  size_t _at = 0;
  std::string _error;
};

// Bits 0 to 2 hold the pointer's down, held and up, bits 3 to 5 the screen's, bits 6 and 7 the
// source of the press. Screen held alone gives 16. UnpackFlags must mirror any change here.
uint8_t PackFlags(const engine::TickInput& t) {
  return static_cast<uint8_t>(t.pointer.down | t.pointer.held << 1 | t.pointer.up << 2 | t.screen.down << 3 |
                              t.screen.held << 4 | t.screen.up << 5 | static_cast<uint8_t>(t.pressedBy) << 6);
}

// Does not check the source in the top two bits; ParseReplay tests it against the last known one.
void UnpackFlags(uint8_t f, engine::TickInput& t) {
  t.pointer = {(f & 1) != 0, (f & 2) != 0, (f & 4) != 0};
  t.screen = {(f & 8) != 0, (f & 16) != 0, (f & 32) != 0};
  t.pressedBy = static_cast<engine::PointerSource>(f >> 6);
}

// Where a press lands is all the interface uses a position for, so it is kept only
// on ticks where the screen pointer goes down or up.
bool KeepsPosition(const engine::TickInput& t) { return t.screen.down || t.screen.up; }

uint32_t FloatBits(float f) {
  uint32_t bits;
  // Copying the bytes keeps the exact bit pattern without breaking the aliasing rules, as a
  // pointer cast would.
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

float BitsFloat(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace

std::vector<uint8_t> SerializeReplay(const Replay& r) {
  Writer w;
  w.Bytes(Magic, sizeof Magic);
  w.U16(Replay::FormatVersion);
  // Texts are cut to the length Reader.Text accepts, so a long one cannot make the file
  // unreadable.
  w.Text(r.gameVersion.substr(0, MaxTextLength));
  w.Text(r.contentDigest.substr(0, MaxTextLength));
  w.U64(r.seed);
  w.Var(r.randomState.size());
  for (uint64_t word : r.randomState) w.U64(word);
  w.Int(r.levelNumber);
  w.Int(r.coins);
  w.Int(r.firstStart);
  w.Int(r.sessionCount);
  w.Int(r.forcedLevel);
  w.U8(static_cast<uint8_t>(r.toggleToRun));
  w.Text(r.result.substr(0, MaxTextLength));
  w.Int(r.survivors);
  w.Int(r.windowWidth);
  w.Int(r.windowHeight);
  w.Var(r.ticks.size());

  // Runs of ticks that encode the same; each stores only what differs from the run before.
  struct Encoded {
    uint8_t flags;
    uint64_t down, held, up;
    bool hasPosition;
    uint32_t x, y;  // the float's bits: a press lands exactly where it landed
    bool operator==(const Encoded&) const = default;
  };
  std::vector<std::pair<uint64_t, Encoded>> runs;
  for (const engine::TickInput& t : r.ticks) {
    Encoded e{
        PackFlags(t), t.keysDown.to_ullong(), t.keysHeld.to_ullong(), t.keysUp.to_ullong(), KeepsPosition(t), 0, 0};
    // On other ticks x and y stay 0, so a pointer that merely moves does not split a run.
    if (e.hasPosition) e.x = FloatBits(t.position.x), e.y = FloatBits(t.position.y);
    if (!runs.empty() && runs.back().second == e)
      ++runs.back().first;
    else
      runs.emplace_back(1, e);
  }
  w.Var(runs.size());
  // The first run is compared with an all-zero tick. If it is 60 ticks with no buttons, keys or
  // source, it takes two bytes: count 60 and mask 0.
  Encoded last{0, 0, 0, 0, false, 0, 0};
  for (const auto& [count, e] : runs) {
    const bool flags = e.flags != last.flags;
    const bool keys = e.down != last.down || e.held != last.held || e.up != last.up;
    w.Var(count);
    w.U8(static_cast<uint8_t>((flags ? HasFlags : 0) | (keys ? HasKeys : 0) | (e.hasPosition ? HasPosition : 0)));
    if (flags) w.U8(e.flags);
    // A change in one of the three key sets writes all three, since the mask has a single bit for
    // them.
    if (keys) w.Var(e.down), w.Var(e.held), w.Var(e.up);
    if (e.hasPosition) w.U32(e.x), w.U32(e.y);
    last = e;
  }
  // Taken before its own four bytes are appended, so it covers everything from the magic to the
  // last run, just as ParseReplay recomputes it.
  const uint32_t sum = Fnv1a32(w.out);
  for (int i = 0; i < 4; ++i) w.U8(static_cast<uint8_t>(sum >> (8 * i)));
  // A member of a local is not moved on return by itself; without std::move the whole buffer would
  // be copied.
  return std::move(w.out);
}

ReplayParseResult ParseReplay(std::span<const uint8_t> bytes) {
  auto refuse = [](std::string why) { return ReplayParseResult{std::nullopt, std::move(why)}; };
  // The size test comes first: it keeps memcmp inside the data and leaves at least the four
  // checksum bytes for the split below.
  if (bytes.size() < sizeof Magic + 2 + ChecksumSize || std::memcmp(bytes.data(), Magic, sizeof Magic) != 0)
    return refuse("not a replay file");
  const auto body = bytes.first(bytes.size() - ChecksumSize);
  const auto tail = bytes.last(ChecksumSize);
  const uint32_t stored = tail[0] | tail[1] << 8 | tail[2] << 16 | static_cast<uint32_t>(tail[3]) << 24;
  if (stored != Fnv1a32(body)) return refuse("the replay is damaged (its checksum does not match)");

  Reader in(body.subspan(sizeof Magic));
  const uint16_t version = in.U16("the format version");
  if (version != Replay::FormatVersion)
    return refuse(
        fmt::format("replay format {} is not one this game reads (it reads {})", version, Replay::FormatVersion));
  Replay r;
  r.gameVersion = in.Text("the game version");
  r.contentDigest = in.Text("the content digest");
  r.seed = in.U64("the seed");
  const uint64_t words = in.Var("the random state's size");
  // The size is limited before the loop, and the loop also stops at the first failed read, so a
  // false count adds no words beyond the end of the file.
  if (in.Ok() && words > MaxRandomWords) in.Fail(fmt::format("the random state has {} words", words));
  for (uint64_t i = 0; in.Ok() && i < words; ++i) r.randomState.push_back(in.U64("the random state"));
  r.levelNumber = in.Int("the level number");
  r.coins = in.Int("the coins");
  r.firstStart = in.Int("the first-start mark");
  r.sessionCount = in.Int("the session count");
  r.forcedLevel = in.Int("the forced level");
  const uint8_t options = in.U8("the options");
  if (options > 1) in.Fail("the options hold unknown bits");
  r.toggleToRun = options & 1;
  r.result = in.Text("the result");
  r.survivors = in.Int("the survivors");
  r.windowWidth = in.Int("the window's width");
  r.windowHeight = in.Int("the window's height");
  if (in.Ok() && (r.windowWidth < 1 || r.windowHeight < 1 || r.windowWidth > 65535 || r.windowHeight > 65535))
    in.Fail(fmt::format("a window of {}x{}", r.windowWidth, r.windowHeight));
  const uint64_t tickCount = in.Var("the tick count");
  if (in.Ok() && tickCount > MaxTicks) in.Fail(fmt::format("{} ticks is more than a replay holds", tickCount));
  const uint64_t runCount = in.Var("the run count");
  // Each run holds at least one tick, so there can never be more runs than ticks.
  if (in.Ok() && runCount > tickCount) in.Fail("more runs than ticks");
  if (!in.Ok()) return refuse("the replay is damaged: " + in.Error());
  if (r.forcedLevel < 0) return refuse("the replay is damaged: level " + std::to_string(r.forcedLevel));

  r.ticks.reserve(tickCount);
  // Carried from run to run: parts a run's mask leaves out keep their value from the run before,
  // the position included.
  engine::TickInput current;
  // Has one bit per existing key, for example 0x3FF for 10 keys. Shifting by 64 is undefined,
  // hence the separate case.
  constexpr uint64_t KeyMask = engine::KeyCount >= 64 ? ~uint64_t{0} : (uint64_t{1} << engine::KeyCount) - 1;
  for (uint64_t i = 0; i < runCount && in.Ok(); ++i) {
    const uint64_t count = in.Var("a run's length");
    const uint8_t mask = in.U8("a run's mask");
    if (!in.Ok()) break;
    // Compares with the room left, which cannot wrap because the ticks never exceed tickCount.
    // With 90 of 100 ticks filled, a run of 11 is refused.
    if (count == 0 || count > tickCount - r.ticks.size()) {
      in.Fail("a run reaches past the tick count");
      break;
    }
    if (mask > (HasFlags | HasKeys | HasPosition)) {
      in.Fail("a run holds unknown parts");
      break;
    }
    if (mask & HasFlags) {
      const uint8_t flags = in.U8("a tick's buttons");
      if ((flags >> 6) > static_cast<uint8_t>(engine::PointerSource::Keyboard)) in.Fail("a tick names no pointer");
      UnpackFlags(flags, current);
    }
    if (mask & HasKeys) {
      const uint64_t down = in.Var("a tick's keys"), held = in.Var("a tick's keys"), up = in.Var("a tick's keys");
      if (((down | held | up) & ~KeyMask) != 0) in.Fail("a tick holds keys the game does not have");
      current.keysDown = down, current.keysHeld = held, current.keysUp = up;
    }
    if (mask & HasPosition) {
      const float x = BitsFloat(in.U32("a position"));
      const float y = BitsFloat(in.U32("a position"));
      // Anywhere on or off the window is a place a press can be; not-a-number is not.
      if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 1e6f || std::abs(y) > 1e6f)
        in.Fail("a position is not a number");
      current.position = {x, y};
    }
    r.ticks.insert(r.ticks.end(), count, current);
  }
  // Only too few ticks is possible here, as the loop already refused any run that went past the
  // count.
  if (in.Ok() && r.ticks.size() != tickCount) in.Fail("the runs hold fewer ticks than the count");
  if (in.Ok() && !in.AtEnd()) in.Fail("bytes follow the last run");
  if (!in.Ok()) return refuse("the replay is damaged: " + in.Error());
  return {std::move(r), {}};
}

ReplayParseResult ReadReplayFile(const fs::path& file) {
  const engine::FileRead text = engine::ReadWholeFile(file);
  if (text.status != engine::ReadStatus::Ok) return {std::nullopt, fmt::format("{}: cannot be read", file.string())};
  ReplayParseResult result =
      ParseReplay(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.bytes.data()), text.bytes.size()));
  if (!result.replay) result.error = fmt::format("{}: {}", file.string(), result.error);
  return result;
}

bool WriteReplayFile(const fs::path& file, const Replay& replay) {
  const std::vector<uint8_t> bytes = SerializeReplay(replay);
  std::error_code ec;
  // The error code keeps a filesystem error here from throwing; the returned value depends only on
  // the write that follows.
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  return static_cast<bool>(
      engine::WriteFileAtomically(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

std::string ReplayMismatch(const Replay& replay, const std::string& gameVersion, const std::string& contentDigest) {
  std::vector<std::string> differences;
  if (replay.gameVersion != gameVersion)
    differences.push_back(fmt::format("it was made with game version {}, this is {}", replay.gameVersion, gameVersion));
  if (replay.contentDigest != contentDigest)
    differences.push_back(fmt::format("it was made with other content (digest {}, this content's is {})",
                                      replay.contentDigest, contentDigest));
  std::string out;
  for (const std::string& d : differences) out += (out.empty() ? "" : "; ") + d;
  return out;
}

fs::path BestRunFile(const fs::path& dataFolder, int levelNumber) {
  return dataFolder / "replays" / ("level-" + std::to_string(levelNumber) + ".replay");
}

std::string ContentDigest(const std::vector<fs::path>& roots) {
  // FNV-1a 64 over (root number, relative path, size, bytes) of every regular file.
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](std::string_view bytes) {
    // Through unsigned char, because a signed char of 0x80 or above would sign-extend and give
    // another digest on platforms where char is signed.
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  };
  for (size_t i = 0; i < roots.size(); ++i) {
    std::error_code ec;
    // A root that is not a directory is skipped but still uses up its number, so the later roots
    // keep theirs.
    if (!fs::is_directory(roots[i], ec)) continue;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(roots[i], ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (it->is_regular_file(ec)) files.push_back(it->path());
    // Directory iteration has no fixed order; without the sort the same files could give different
    // digests.
    std::sort(files.begin(), files.end());
    // Each file is read a piece at a time: the largest (the music) need not be held
    // whole, nor the memory it took kept by the thread that works this out.
    std::vector<char> piece(64 * 1024);
    for (const fs::path& f : files) {
      mix(std::to_string(i));
      mix(fs::relative(f, roots[i], ec).generic_string());
      std::ifstream in(f, std::ios::binary);
      const std::uintmax_t size = in ? fs::file_size(f, ec) : 0;
      mix(std::to_string(ec ? 0 : size));
      while (in && !ec) {
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        // The last read usually falls short and sets the stream's fail state, yet gcount still
        // tells how much arrived. A 100 KiB file mixes 64 KiB, then 36 KiB, and the loop ends.
        mix({piece.data(), static_cast<std::size_t>(in.gcount())});
      }
    }
  }
  return fmt::format("{:016x}", h);
}
