/*
 * Measures text, decodes UTF-8 and inspects the glyph atlas of a real font, mostly by comparing
 * one measurement with another instead of fixed pixel widths. The fixture loads that font once and
 * its tests share it, so an atlas made for one test serves the later ones. Bad input is covered
 * throughout: malformed bytes turn into replacement characters, characters the atlas lacks borrow
 * the question mark, and unusable font files give a null pointer.
 */
#include "engine/render/Font.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace engine {
namespace {

class FontMeasure : public testing::Test {
 protected:
  // Load gives null when it fails, hence the assertion that opens each test of this fixture.
  static void SetUpTestSuite() { font = Font::Load(STAMPEDE_FONT_PATH); }
  static void TearDownTestSuite() { font.reset(); }
  static std::shared_ptr<Font> font;
};
std::shared_ptr<Font> FontMeasure::font;

TEST_F(FontMeasure, OneLineIsAsTallAsItsSizeAndWidthScalesWithIt) {
  ASSERT_TRUE(font);
  const glm::vec2 small = font->Measure("Hold to run.", 20.0f);
  const glm::vec2 large = font->Measure("Hold to run.", 60.0f);
  EXPECT_FLOAT_EQ(small.y, 20.0f);
  EXPECT_FLOAT_EQ(large.y, 60.0f);
  EXPECT_GT(small.x, 60.0f);
  // 60 is three times 20, so the width must triple; the tolerance is a thousandth of the larger
  // width.
  EXPECT_NEAR(large.x, 3.0f * small.x, 1e-3f * large.x);
  EXPECT_GT(font->Measure("WWW", 40).x, 2.0f * font->Measure("iii", 40).x);
  EXPECT_LT(font->Measure("AV", 80).x, font->Measure("A", 80).x + font->Measure("V", 80).x) << "kerning applies";
}

TEST_F(FontMeasure, LinesStackAndTheWidestLineCounts) {
  ASSERT_TRUE(font);
  const float size = 32.0f;
  const glm::vec2 two = font->Measure("STOP\nLet go on red.", size);
  // Only the step between lines uses the line height; the last line adds just its size. Two lines
  // are therefore not twice the line height.
  EXPECT_FLOAT_EQ(two.y, size + font->LineHeight(size));
  EXPECT_FLOAT_EQ(two.x, font->Measure("Let go on red.", size).x);
  EXPECT_GE(font->LineHeight(size), size);
  // Empty text has no height either, although any single line of text is as tall as its size.
  EXPECT_EQ(font->Measure("", size), glm::vec2(0.0f));
  EXPECT_EQ(font->Measure("GO", 0.0f), glm::vec2(0.0f));
  const Font::TextLayout layout = font->Layout("A\nB", size);
  // The line break makes no glyph of its own: it only sends the pen back to x 0 and one line
  // height down.
  ASSERT_EQ(layout.glyphs.size(), 2u);
  EXPECT_EQ(layout.glyphs[1].line, 1);
  EXPECT_FLOAT_EQ(layout.glyphs[1].pen.x, 0.0f);
  EXPECT_FLOAT_EQ(layout.glyphs[1].pen.y - layout.glyphs[0].pen.y, font->LineHeight(size));
}

TEST_F(FontMeasure, MissingCharactersAndBrokenUtf8MeasureAsQuestionMarks) {
  ASSERT_TRUE(font);
  const float question = font->Measure("?", 30).x;
  EXPECT_FLOAT_EQ(font->Measure("\xE4\xB8\xAD", 30).x, question);     // a CJK character the atlas lacks
  EXPECT_FLOAT_EQ(font->Measure("\xC3", 30).x, question);             // truncated sequence
  // Each bad byte is replaced separately, which is why this pair is two question marks wide and
  // not one.
  EXPECT_FLOAT_EQ(font->Measure("\xC0\x80", 30).x, 2.0f * question);  // overlong: two bad bytes
  EXPECT_GT(font->Measure("\xC3\xA9", 30).x, 0.0f);                   // é is in the atlas
  EXPECT_NE(font->Measure("\xC3\xA9", 30).x, question);
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
  // One sequence of each length from one to four bytes. For the second, C3 gives the bits 3 and A9
  // gives 0x29, so 3 * 64 + 0x29 = 0xE9.
  EXPECT_EQ(DecodeUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), (std::u32string{U'a', 0xE9, 0x20AC, 0x1F600}));
  EXPECT_EQ(DecodeUtf8("\xED\xA0\x80"), (std::u32string{0xFFFD, 0xFFFD, 0xFFFD})) << "surrogates are not characters";
  // The literal is split because a is a hex digit: written together, the escape would swallow it.
  EXPECT_EQ(DecodeUtf8("\xFF"
                       "a"),
            (std::u32string{0xFFFD, U'a'}));
}

TEST(Font, LoadingAMissingOrBrokenFileGivesNone) {
  // All three failures, a missing file, bytes that are no font and no bytes at all, end in a null
  // pointer and not in an exception.
  EXPECT_EQ(Font::Load(std::filesystem::temp_directory_path() / "no-such-font-here.ttf"), nullptr);
  EXPECT_EQ(Font::FromMemory({1, 2, 3, 4, 5, 6, 7, 8}), nullptr);
  EXPECT_EQ(Font::FromMemory({}), nullptr);
}

TEST_F(FontMeasure, AtlasHoldsEveryPrintableAsciiGlyph) {
  ASSERT_TRUE(font);
  const Image& atlas = font->Atlas()->GetImage();
  EXPECT_EQ(atlas.Width(), 1024);
  // Starts after the space, 32, which has no ink and would fail the checks for a size and for
  // pixels inside.
  for (char32_t c = 33; c < 127; ++c) {
    const Font::AtlasGlyph& glyph = font->Glyph(c);
    ASSERT_GT(glyph.size.x, 0.0f) << static_cast<char>(c);
    ASSERT_GE(glyph.uvMin.x, 0.0f);
    ASSERT_LE(glyph.uvMax.x, 1.0f);
    ASSERT_LE(glyph.uvMax.y, 1.0f);
    // The distance field is inside the glyph (above the edge value) somewhere in its box.
    int inside = 0;
    // The texture coordinates are scaled back to pixels, so only this glyph's own box is searched
    // and a neighbour's ink can't count.
    for (int y = static_cast<int>(glyph.uvMin.y * atlas.Height()); y < static_cast<int>(glyph.uvMax.y * atlas.Height());
         ++y)
      for (int x = static_cast<int>(glyph.uvMin.x * atlas.Width()); x < static_cast<int>(glyph.uvMax.x * atlas.Width());
           ++x)
        inside += atlas.At(x, y).a > 128 ? 1 : 0;
    EXPECT_GT(inside, 0) << static_cast<char>(c);
  }
  // A character outside the atlas is drawn with '?'.
  EXPECT_EQ(&font->Glyph(0x4E2D), &font->Glyph(U'?'));
}

TEST_F(FontMeasure, AnAtlasBakedAheadOnOtherThreadsIsTheOneBakedOnDemand) {
  ASSERT_TRUE(font);
  const std::shared_ptr<Font> ahead = Font::Load(STAMPEDE_FONT_PATH);
  ahead->PrepareAtlas();
  // Codes in this range that the atlas lacks fall back to the question mark in both fonts, so they
  // compare equal as well.
  for (char32_t c = 32; c <= 255; ++c) {
    const Font::AtlasGlyph& mine = ahead->Glyph(c);
    const Font::AtlasGlyph& theirs = font->Glyph(c);
    ASSERT_EQ(mine.uvMin, theirs.uvMin) << static_cast<int>(c);
    ASSERT_EQ(mine.uvMax, theirs.uvMax) << static_cast<int>(c);
    ASSERT_EQ(mine.offset, theirs.offset) << static_cast<int>(c);
  }
  const Image& expected = font->Atlas()->GetImage();
  EXPECT_EQ(ahead->Atlas()->GetImage().Pixels(), expected.Pixels());
  // Once uploaded the atlas keeps only its distances, and draws the same picture again from them.
  ahead->Atlas()->ReleasePixels();
  EXPECT_FALSE(ahead->Atlas()->HoldsPixels());
  // Asking for the image after the release draws it anew, and it must match byte for byte.
  EXPECT_EQ(ahead->Atlas()->GetImage().Pixels(), expected.Pixels());
}

}  // namespace
}  // namespace engine
