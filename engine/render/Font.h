#pragma once
// A TrueType font (stb_truetype). Measuring and laying out text needs no GL context,
// so the headless layout can size labels; drawing uses a signed-distance glyph atlas
// baked on first request (or read from the file the build baked), sharp at any size
// and able to draw an outline.
//
// Sizes are pixel heights from the highest ascender to the lowest descender: one line
// of text at size 40 is 40 pixels tall. Text is UTF-8; '\n' starts a new line; a
// character the font or the atlas lacks is drawn and measured as '?'.

#include "engine/render/FontAtlasFile.h"
#include "engine/render/Texture.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Font {
 public:
  // One character placed by Layout: its pen position on the baseline, in pixels from
  // the top-left of the text block.
  struct PlacedGlyph {
    char32_t codepoint;
    glm::vec2 pen;
    int line;
  };
  struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    std::vector<float> lineWidths;  // pixels, one per line
    glm::vec2 size{0.0f};           // widest line x total height
  };
  // Where a glyph sits in the atlas; offset and size in pixels at BakeSize.
  struct AtlasGlyph {
    glm::vec2 uvMin{0.0f};
    glm::vec2 uvMax{0.0f};
    glm::vec2 offset{0.0f};  // from the pen to the quad's top-left
    glm::vec2 size{0.0f};
  };

  static constexpr float BakeSize = 56.0f;                         // pixel height the atlas is rendered at
  static constexpr int SdfPadding = 10;                            // atlas pixels of distance field around a glyph
  static constexpr float SdfEdge = 128.0f / 255.0f;                // atlas value on the outline
  static constexpr float SdfPerPixel = (128.0f / 10.0f) / 255.0f;  // value change per atlas pixel

  // Reads a .ttf file; nullptr (and an error in the log) when it is missing or unusable.
  static std::shared_ptr<Font> Load(const std::filesystem::path& path);
  static std::shared_ptr<Font> FromMemory(std::vector<unsigned char> data);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  glm::vec2 Measure(std::string_view utf8, float size) const;
  TextLayout Layout(std::string_view utf8, float size) const;
  float LineHeight(float size) const;  // baseline to baseline
  float Ascent(float size) const;      // top of the line to its baseline

  // The atlas (white, distance in alpha), baked on the first call unless PrepareAtlas
  // started it. Once uploaded it keeps only the distances on the CPU, a quarter of it,
  // and the GPU keeps them alone too (a white-alpha texture).
  const std::shared_ptr<const Texture>& Atlas() const;
  // Starts making the atlas on another thread, so that it is ready (or nearly) when
  // the first text is drawn: from `bakedFile` (see FontAtlasFile.h) when it is given
  // and fits this font, else by baking every glyph's distance field, the dearest part
  // of the program's start (logged when the file was refused). Atlas and Glyph wait.
  void PrepareAtlas(const std::filesystem::path& bakedFile = {}) const;
  // The atlas entry for a codepoint, '?' for one it lacks; bakes the atlas if needed.
  const AtlasGlyph& Glyph(char32_t codepoint) const;

  // What the atlas is baked with, and the bake itself (any thread; for the build's
  // bake and for comparing a read atlas with one baked now).
  static AtlasParameters BakeParameters();
  BakedAtlas Bake() const;
  std::uint64_t FileHash() const;  // FontFileHash of the file it was read from

 private:
  struct Info;
  explicit Font(std::vector<unsigned char> data, std::unique_ptr<Info> info);
  char32_t Drawable(char32_t codepoint) const;
  std::vector<char32_t> AtlasCodepoints() const;                 // in the atlas's order
  void MakeAtlas(const std::filesystem::path& bakedFile) const;  // read or baked; any thread
  void Adopt(BakedAtlas atlas) const;
  void MakeAtlasTexture() const;
  void WaitForAtlas() const;  // until the atlas texture is there, baking it if nobody started

  std::vector<unsigned char> _data;  // the font file; stb_truetype reads it in place
  std::unique_ptr<Info> _info;
  float _ascent = 0.0f;                                                 // font units
  float _descent = 0.0f;                                                // font units, negative
  float _lineGap = 0.0f;                                                // font units
  mutable std::shared_ptr<const std::vector<std::uint8_t>> _distances;  // the atlas's alpha, a byte per pixel
  mutable int _atlasHeight = 0;                                         // pixels
  mutable std::shared_ptr<const Texture> _atlas;
  mutable std::unordered_map<char32_t, AtlasGlyph> _glyphs;
  mutable std::future<void> _baking;  // last: a bake still running ends before the rest goes
};

// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace engine
