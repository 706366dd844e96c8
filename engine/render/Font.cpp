/*
 * Turns TrueType bytes into measured text and a signed-distance glyph atlas. Layout reads only the
 * font's metrics, so it never waits for the atlas. The atlas is made in two stages: the CPU part,
 * read from a file or baked, may run on a thread of its own and fills the glyph table and the
 * distances, then the first Atlas or Glyph call collects it and makes the texture. The mutable
 * members have no lock: the future's get is what hands them from the baking thread to the caller,
 * so PrepareAtlas, Atlas and Glyph belong on one thread.
 */
#include "engine/render/Font.h"

#include <spdlog/spdlog.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace engine {

namespace {

// The characters the atlas holds: printable ASCII and Latin-1.
bool InAtlasRange(char32_t codepoint) {
  return (codepoint >= 32 && codepoint <= 126) || (codepoint >= 160 && codepoint <= 255);
}

constexpr int AtlasWidth = 1024;  // pixels
// The header writes the same 128 and 10 out as numbers in SdfEdge and SdfPerPixel, so a change
// here or to SdfPadding has to be made there too.
constexpr int OnEdgeValue = 128;  // the distance field's value on the outline (SdfEdge)

}  // namespace

// Kept out of the header so that its users need not include stb_truetype.
struct Font::Info {
  stbtt_fontinfo font{};
};

// Each round consumes at least one byte and appends one codepoint, so the result never outgrows
// the reserve. Example: C3 A9 has a two-byte lead, 0x03 shifted by 6 and joined with 0x29 gives
// U+00E9.
std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = 0;
    char32_t codepoint = 0;
    if (lead < 0x80) {
      length = 1;
      codepoint = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      codepoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      codepoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      codepoint = lead & 0x07;
    }
    // A stray continuation byte leaves length at 0, and a sequence cut off by the end of the text
    // fails the second test, so the loop below never reads past the end.
    bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) {
        valid = false;
      } else {
        codepoint = (codepoint << 6) | (next & 0x3F);
      }
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // The table is indexed by length: C0 80 decodes to 0, under the 0x80 a two-byte form must
    // reach, and is refused.
    if (valid &&
        (codepoint < minimum[length] || codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF))) {
      valid = false;
    }
    if (valid) {
      out.push_back(codepoint);
      i += static_cast<std::size_t>(length);
    } else {
      out.push_back(0xFFFD);
      // Only one byte is skipped, so a valid character right after a broken lead is still found; a
      // three-byte sequence missing its last byte gives two U+FFFD.
      ++i;
    }
  }
  return out;
}

std::shared_ptr<Font> Font::Load(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    spdlog::error("render: font {} cannot be opened", path.string());
    return nullptr;
  }
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::shared_ptr<Font> font = FromMemory(std::move(data));
  if (!font) spdlog::error("render: font {} is not a usable TrueType font", path.string());
  return font;
}

std::shared_ptr<Font> Font::FromMemory(std::vector<unsigned char> data) {
  if (data.empty()) return nullptr;
  stbtt_fontinfo probe{};
  const int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
  // The probe only tests the data. The constructor initialises again on the vector it owns, since
  // stb_truetype keeps a pointer to the bytes, and relies on this check having passed.
  if (offset < 0 || stbtt_InitFont(&probe, data.data(), offset) == 0) return nullptr;
  return std::shared_ptr<Font>(new Font(std::move(data), std::make_unique<Info>()));
}

Font::Font(std::vector<unsigned char> data, std::unique_ptr<Info> info)
    : _data(std::move(data)), _info(std::move(info)) {
  stbtt_InitFont(&_info->font, _data.data(), stbtt_GetFontOffsetForIndex(_data.data(), 0));
  int ascent = 0;
  int descent = 0;
  int lineGap = 0;
  stbtt_GetFontVMetrics(&_info->font, &ascent, &descent, &lineGap);
  _ascent = static_cast<float>(ascent);
  _descent = static_cast<float>(descent);
  _lineGap = static_cast<float>(lineGap);
}

// Defined here because unique_ptr needs the complete Info to delete it.
Font::~Font() = default;

// Layout and AtlasCodepoints both go through this, so what is measured and what is baked agree.
// Glyph index 0 is TrueType's missing glyph.
char32_t Font::Drawable(char32_t codepoint) const {
  if (codepoint == U'\t') return U' ';
  if (InAtlasRange(codepoint) && stbtt_FindGlyphIndex(&_info->font, static_cast<int>(codepoint)) != 0) return codepoint;
  return U'?';
}

// The descent is negative, so subtracting it adds. With ascent 800, descent -200 and gap 100, size
// 40 gives 40 * 1100 / 1000 = 44 pixels between baselines, and Ascent gives 32.
float Font::LineHeight(float size) const { return size * (_ascent - _descent + _lineGap) / (_ascent - _descent); }

float Font::Ascent(float size) const { return size * _ascent / (_ascent - _descent); }

Font::TextLayout Font::Layout(std::string_view utf8, float size) const {
  TextLayout layout;
  if (utf8.empty() || size <= 0.0f) return layout;
  const float scale = stbtt_ScaleForPixelHeight(&_info->font, size);
  const float lineHeight = LineHeight(size);
  const float ascent = Ascent(size);
  int line = 0;
  float pen = 0.0f;
  char32_t previous = 0;
  for (const char32_t raw : DecodeUtf8(utf8)) {
    if (raw == U'\n') {
      layout.lineWidths.push_back(pen);
      ++line;
      pen = 0.0f;
      // Zero means no left neighbour, so no kerning is carried across a line break.
      previous = 0;
      continue;
    }
    // Dropped without touching the pen, so a CR LF pair breaks the line once.
    if (raw == U'\r') continue;
    // Substituted before kerning and advance are looked up, so both belong to the character really
    // drawn.
    const char32_t codepoint = Drawable(raw);
    if (previous != 0) {
      pen += scale * static_cast<float>(stbtt_GetCodepointKernAdvance(&_info->font, static_cast<int>(previous),
                                                                      static_cast<int>(codepoint)));
    }
    layout.glyphs.push_back({codepoint, {pen, static_cast<float>(line) * lineHeight + ascent}, line});
    int advance = 0;
    int bearing = 0;
    stbtt_GetCodepointHMetrics(&_info->font, static_cast<int>(codepoint), &advance, &bearing);
    pen += scale * static_cast<float>(advance);
    previous = codepoint;
  }
  // The last line has no newline to close it; this also keeps lineWidths from being empty for
  // max_element. Text ending in a newline gets a last line of width 0.
  layout.lineWidths.push_back(pen);
  layout.size.x = *std::max_element(layout.lineWidths.begin(), layout.lineWidths.end());
  // The line gap counts only between lines: two lines at size 40 with a line height of 44 are 84
  // pixels tall.
  layout.size.y = size + static_cast<float>(line) * lineHeight;
  return layout;
}

glm::vec2 Font::Measure(std::string_view utf8, float size) const { return Layout(utf8, size).size; }

const std::shared_ptr<const Texture>& Font::Atlas() const {
  WaitForAtlas();
  return _atlas;
}

const Font::AtlasGlyph& Font::Glyph(char32_t codepoint) const {
  WaitForAtlas();
  auto it = _glyphs.find(codepoint);
  if (it == _glyphs.end()) it = _glyphs.find(U'?');
  return it->second;
}

void Font::PrepareAtlas(const std::filesystem::path& bakedFile) const {
  if (_atlas || _baking.valid()) return;
  // The path is captured by copy, as the caller's may be gone before the thread reads it.
  _baking = std::async(std::launch::async, [this, bakedFile] { MakeAtlas(bakedFile); });
}

// Taking the result with get also rethrows whatever the bake threw and leaves the future invalid.
// The texture is then still unset, so the next call bakes on its own thread.
void Font::WaitForAtlas() const {
  if (_atlas) return;
  if (_baking.valid())
    _baking.get();
  else
    Adopt(Bake());
  MakeAtlasTexture();
}

AtlasParameters Font::BakeParameters() {
  // The distance scale is 128 / 10 = 12.8 per pixel, so the field falls from 128 on the outline to
  // 0 just at the padding's outer rim.
  return {BakeSize, SdfPadding, OnEdgeValue, static_cast<float>(OnEdgeValue) / static_cast<float>(SdfPadding),
          AtlasWidth};
}

std::uint64_t Font::FileHash() const { return FontFileHash(_data); }

// In ascending order, 191 characters at most. MakeAtlas compares a file's boxes with this list one
// by one, so the order matters as well as the set.
std::vector<char32_t> Font::AtlasCodepoints() const {
  std::vector<char32_t> codepoints;
  for (char32_t codepoint = 32; codepoint <= 255; ++codepoint)
    if (InAtlasRange(codepoint) && Drawable(codepoint) == codepoint) codepoints.push_back(codepoint);
  return codepoints;
}

void Font::MakeAtlas(const std::filesystem::path& bakedFile) const {
  if (!bakedFile.empty()) {
    AtlasFileRead read = ReadAtlasFile(bakedFile, FileHash(), BakeParameters());
    if (read.atlas) {
      const std::vector<char32_t> expected = AtlasCodepoints();
      const bool same = std::equal(expected.begin(), expected.end(), read.atlas->boxes.begin(), read.atlas->boxes.end(),
                                   [](char32_t c, const BakedAtlas::Box& box) { return box.codepoint == c; });
      if (same) {
        Adopt(std::move(*read.atlas));
        return;
      }
      read.error = "holds other characters than the font";
    }
    spdlog::warn("render: the font atlas {} {}; baking it now", bakedFile.string(), read.error);
  }
  Adopt(Bake());
}

BakedAtlas Font::Bake() const {
  struct Bitmap {
    char32_t codepoint;
    unsigned char* pixels;
    int width, height, xoff, yoff;
  };
  const AtlasParameters parameters = BakeParameters();
  const float scale = stbtt_ScaleForPixelHeight(&_info->font, parameters.bakeSize);
  std::vector<Bitmap> bitmaps;
  for (const char32_t codepoint : AtlasCodepoints()) bitmaps.push_back({codepoint, nullptr, 0, 0, 0, 0});
  // Each glyph's field is worked out on its own (stb_truetype only reads the font),
  // so the cores share them.
  const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
  auto bake = [&](std::size_t first) {
    // Worker w takes glyphs w, w + workers and so on. No two write the same entry, and the vector
    // must not grow while they run.
    for (std::size_t i = first; i < bitmaps.size(); i += workers) {
      Bitmap& bitmap = bitmaps[i];
      bitmap.pixels = stbtt_GetCodepointSDF(&_info->font, scale, static_cast<int>(bitmap.codepoint), parameters.padding,
                                            static_cast<unsigned char>(parameters.onEdge), parameters.distanceScale,
                                            &bitmap.width, &bitmap.height, &bitmap.xoff, &bitmap.yoff);
    }
  };
  {
    // The jthreads join at the end of this scope, so every field is finished before packing
    // starts.
    std::vector<std::jthread> helpers;
    for (std::size_t w = 1; w < workers; ++w) helpers.emplace_back(bake, w);
    bake(0);
  }

  // Shelf packing, tallest first; a one-pixel gap keeps linear filtering from bleeding.
  std::vector<std::size_t> order(bitmaps.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // With the tallest first, the first glyph on a shelf sets its height and the later ones waste
  // little above the next shelf.
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return bitmaps[a].height > bitmaps[b].height; });
  BakedAtlas atlas;
  atlas.width = parameters.width;
  atlas.boxes.resize(bitmaps.size());
  int x = 1;
  int y = 1;
  int shelf = 0;
  for (const std::size_t i : order) {
    // At x = 1000 a glyph 30 wide would need 1031 of 1024 pixels, so it opens a new shelf.
    if (x + bitmaps[i].width + 1 > atlas.width) {
      x = 1;
      y += shelf + 1;
      shelf = 0;
    }
    const Bitmap& bitmap = bitmaps[i];
    // Stored under the glyph's own index, not its packing place, which keeps the boxes in
    // codepoint order.
    atlas.boxes[i] = {bitmap.codepoint, x, y, bitmap.width, bitmap.height, bitmap.xoff, bitmap.yoff};
    x += bitmap.width + 1;
    shelf = std::max(shelf, bitmap.height);
  }
  atlas.height = y + shelf + 1;

  atlas.distances.assign(static_cast<std::size_t>(atlas.width) * atlas.height, 0);
  for (std::size_t i = 0; i < bitmaps.size(); ++i) {
    const BakedAtlas::Box& box = atlas.boxes[i];
    // A glyph without an outline, such as the space, has a null field and a height of 0, so
    // nothing is read from it.
    for (int row = 0; row < box.height; ++row) {
      std::copy_n(bitmaps[i].pixels + static_cast<std::ptrdiff_t>(row) * box.width, box.width,
                  atlas.distances.begin() + static_cast<std::ptrdiff_t>(box.y + row) * atlas.width + box.x);
    }
    if (bitmaps[i].pixels != nullptr) stbtt_FreeSDF(bitmaps[i].pixels, nullptr);
  }
  return atlas;
}

void Font::Adopt(BakedAtlas atlas) const {
  const auto width = static_cast<float>(atlas.width);
  const auto height = static_cast<float>(atlas.height);
  _glyphs.clear();
  for (const BakedAtlas::Box& box : atlas.boxes) {
    AtlasGlyph glyph;
    glyph.uvMin = {static_cast<float>(box.x) / width, static_cast<float>(box.y) / height};
    glyph.uvMax = {static_cast<float>(box.x + box.width) / width, static_cast<float>(box.y + box.height) / height};
    glyph.offset = {static_cast<float>(box.xOffset), static_cast<float>(box.yOffset)};
    glyph.size = {static_cast<float>(box.width), static_cast<float>(box.height)};
    _glyphs.emplace(box.codepoint, glyph);
  }
  // Only the distances are kept: the texture draws the white picture from them
  // whenever it is uploaded.
  _distances = std::make_shared<const std::vector<std::uint8_t>>(std::move(atlas.distances));
  _atlasHeight = atlas.height;
}

// The picture's function holds its own share of the distances and a copy of the height, not the
// Font, so the texture can draw it again after the font is gone.
void Font::MakeAtlasTexture() const {
  // Made on the thread that draws, so the picture's memory is that thread's to return.
  _atlas = std::make_shared<const Texture>(
      [distances = _distances, height = _atlasHeight] {
        Image image(AtlasWidth, height, {255, 255, 255, 0});
        std::vector<std::uint8_t>& pixels = image.Pixels();
        // Four bytes a pixel with alpha last: distance 5 goes to byte 23, and the colour stays
        // white.
        for (std::size_t i = 0; i < distances->size(); ++i) pixels[i * 4 + 3] = (*distances)[i];
        return image;
      },
      Texture::Filter::Linear, Texture::Format::WhiteAlpha);
#ifdef __GLIBC__
  // The bake's threads leave their freed glyph fields in arenas of their own.
  malloc_trim(0);
#endif
}

}  // namespace engine
