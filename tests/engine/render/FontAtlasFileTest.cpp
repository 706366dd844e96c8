// The atlas baked when the game is built: read back as it was baked, the same as one
// baked at start, and refused (the font then baking its own) when stale or damaged.
#include "engine/render/FontAtlasFile.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/render/Font.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Any value would do, as long as encoding and decoding are given the same one; the "another font"
// case adds one to make them differ.
constexpr std::uint64_t FontHash = 0x0123456789abcdefull;

// A small atlas of two glyphs with distances that differ pixel by pixel.
BakedAtlas SmallAtlas() {
  BakedAtlas atlas;
  // The width comes from the bake parameters because the atlas is encoded and decoded against
  // those same parameters.
  atlas.width = Font::BakeParameters().width;
  atlas.height = 6;
  // Both boxes fit in the 6 rows: the second starts at row 1 and is 5 high. The first is 3 wide,
  // so moving its x to 1022 makes it end at 1025, past a width of 1024.
  atlas.boxes = {{U'A', 1, 1, 3, 4, -1, -40}, {U'b', 5, 1, 2, 5, 0, -42}};
  atlas.distances.resize(static_cast<std::size_t>(atlas.width) * atlas.height);
  // The cast keeps the low byte, so values wrap at 256. Neighbouring pixels always differ, and a
  // shift by one pixel would show.
  for (std::size_t i = 0; i < atlas.distances.size(); ++i) atlas.distances[i] = static_cast<std::uint8_t>(i * 7);
  return atlas;
}

// Writes a little-endian 32-bit value at `at` and puts the checksum right again, as a
// writer of another layout would have.
void Patch(std::string& bytes, std::size_t at, std::uint32_t value) {
  // Lowest byte first: 1022, which is 0x3FE, is stored as FE 03 00 00.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  // The last 8 bytes are the checksum of everything before them. Without a new sum every patched
  // file would be refused as damaged, and the check a case is aimed at would not be reached.
  const std::size_t body = bytes.size() - 8;
  const std::uint64_t sum = FontFileHash({reinterpret_cast<const unsigned char*>(bytes.data()), body});
  for (int i = 0; i < 8; ++i) bytes[body + i] = static_cast<char>((sum >> (8 * i)) & 0xFF);
}

TEST(AtlasFile, ReadsBackWhatWasWritten) {
  const BakedAtlas atlas = SmallAtlas();
  const AtlasFileRead read =
      DecodeAtlasFile(EncodeAtlasFile(atlas, FontHash, Font::BakeParameters()), FontHash, Font::BakeParameters());
  ASSERT_TRUE(read.atlas) << read.error;
  EXPECT_EQ(*read.atlas, atlas);
}

// One way to make a good file unacceptable. A change may damage the bytes, or leave them alone and
// alter the hash or parameters the reader expects, which is how a stale file looks. The last field
// is a part of the error that must come back, so a refusal for the wrong reason fails too.
struct RefusedCase {
  const char* name;
  std::function<void(std::string& bytes, std::uint64_t& hash, AtlasParameters& parameters)> change;
  const char* why;
};

TEST(AtlasFile, RefusesAStaleOrDamagedFile) {
  // Offsets in the header: format at 8, height at 40, the first glyph's x at 52.
  const RefusedCase cases[] = {
      {"empty", [](std::string& b, auto&, auto&) { b.clear(); }, "is not a font atlas"},
      {"another kind of file", [](std::string& b, auto&, auto&) { b[0] = 'P'; }, "is not a font atlas"},
      {"cut short", [](std::string& b, auto&, auto&) { b.resize(b.size() - 100); }, "is damaged (its checksum"},
      {"a distance changed", [](std::string& b, auto&, auto&) { b[b.size() - 20] ^= 1; }, "is damaged (its checksum"},
      {"another format", [](std::string& b, auto&, auto&) { Patch(b, 8, 2); }, "is of another format (2)"},
      {"another font", [](std::string&, std::uint64_t& h, auto&) { ++h; }, "was baked from another font"},
      {"another bake size", [](std::string&, auto&, AtlasParameters& p) { p.bakeSize = 48.0f; },
       "was baked with other parameters"},
      {"another padding", [](std::string&, auto&, AtlasParameters& p) { p.padding = 8; },
       "was baked with other parameters"},
      {"a height its bytes do not have", [](std::string& b, auto&, auto&) { Patch(b, 40, 7); },
       "is damaged (its sizes"},
      {"a glyph past the atlas's edge", [](std::string& b, auto&, auto&) { Patch(b, 52, 1022); },
       "is damaged (a glyph lies outside"},
  };
  for (const RefusedCase& c : cases) {
    // Bytes, hash and parameters are made afresh for each case, so one change can't leak into the
    // next.
    std::string bytes = EncodeAtlasFile(SmallAtlas(), FontHash, Font::BakeParameters());
    std::uint64_t hash = FontHash;
    AtlasParameters parameters = Font::BakeParameters();
    c.change(bytes, hash, parameters);
    const AtlasFileRead read = DecodeAtlasFile(bytes, hash, parameters);
    EXPECT_FALSE(read.atlas) << c.name;
    EXPECT_NE(read.error.find(c.why), std::string::npos) << c.name << ": " << read.error;
  }
  const testing_support::TempDir dir;
  // The error starts with its verb, so that a caller can put the file's name in front of it, as
  // the built file's test does below.
  EXPECT_EQ(ReadAtlasFile(dir.Path() / "none.atlas", FontHash, Font::BakeParameters()).error, "is missing");
}

// Loads and bakes the font once for the whole suite and shares the result. If loading fails the
// baked atlas stays empty, so each test must assert the font before using either.
class BuiltAtlas : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    font = Font::Load(STAMPEDE_FONT_PATH);
    if (font) baked = font->Bake();
  }
  static void TearDownTestSuite() { font.reset(); }
  static inline std::shared_ptr<const Font> font;
  static inline BakedAtlas baked;
};

TEST_F(BuiltAtlas, TheBuildsFileHoldsTheAtlasBakedAtStart) {
  ASSERT_TRUE(font);
  // The file the build made is compared with a bake done here, so a change to the baking without a
  // rebuilt file fails this test.
  const fs::path file = AtlasFileFor(STAMPEDE_BUILD_CONTENT_DIR, STAMPEDE_FONT_PATH);
  const AtlasFileRead read = ReadAtlasFile(file, font->FileHash(), Font::BakeParameters());
  ASSERT_TRUE(read.atlas) << file << " " << read.error;
  EXPECT_EQ(read.atlas->boxes, baked.boxes);
  EXPECT_EQ(read.atlas->height, baked.height);
  EXPECT_TRUE(read.atlas->distances == baked.distances) << "the distances differ";
}

TEST_F(BuiltAtlas, AFontGivenAFileDrawsWithTheAtlasItWouldBake) {
  ASSERT_TRUE(font);
  const testing_support::TempDir dir;
  // A file of the right font and parameters, but not of the font's characters.
  const fs::path otherCharacters = dir.Path() / "other.atlas";
  // Hash and parameters are the real font's, so decoding accepts this file. Only its characters, A
  // and b, give it away, and the font has to notice that itself.
  dir.Write("other.atlas", EncodeAtlasFile(SmallAtlas(), font->FileHash(), Font::BakeParameters()));
  const fs::path files[] = {AtlasFileFor(STAMPEDE_BUILD_CONTENT_DIR, STAMPEDE_FONT_PATH), dir.Path() / "none.atlas",
                            otherCharacters};
  // Never prepared: its atlas comes from asking for glyphs, and is the reference for all three
  // files.
  const std::shared_ptr<Font> onDemand = Font::Load(STAMPEDE_FONT_PATH);
  for (const fs::path& file : files) {
    // A new font for each file, so that an atlas from an earlier round can't hide a failure.
    const std::shared_ptr<Font> prepared = Font::Load(STAMPEDE_FONT_PATH);
    // A missing or unsuitable file is not an error here: the font bakes its own atlas, and the
    // glyphs and pixels below must come out exactly the same.
    prepared->PrepareAtlas(file);
    for (const BakedAtlas::Box& box : baked.boxes) {
      const Font::AtlasGlyph& mine = prepared->Glyph(box.codepoint);
      const Font::AtlasGlyph& theirs = onDemand->Glyph(box.codepoint);
      ASSERT_EQ(mine.uvMin, theirs.uvMin) << file << " " << static_cast<int>(box.codepoint);
      ASSERT_EQ(mine.uvMax, theirs.uvMax) << file << " " << static_cast<int>(box.codepoint);
      ASSERT_EQ(mine.offset, theirs.offset) << file << " " << static_cast<int>(box.codepoint);
      ASSERT_EQ(mine.size, theirs.size) << file << " " << static_cast<int>(box.codepoint);
    }
    EXPECT_TRUE(prepared->Atlas()->GetImage().Pixels() == onDemand->Atlas()->GetImage().Pixels()) << file;
  }
}

}  // namespace
}  // namespace engine
