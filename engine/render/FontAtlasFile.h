#pragma once
// The font atlas as a file: baked once when the game is built (stampede_fontatlas) and
// read at start instead of being baked again, which is the dearest part of the start.
// The file names the font it was baked from (a hash of the font file) and the bake's
// parameters; a reader given other ones, or a file cut short or damaged, refuses it.
//
// Layout, little-endian: "SSATLAS\0", format, font hash (u64), the parameters, atlas
// height, glyph count, per glyph (codepoint, x, y, width, height, x and y offset: i32),
// the distances (width x height bytes, row by row), then FNV-1a 64 of all before it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// What a bake depends on besides the font; two bakes with the same are the same.
struct AtlasParameters {
  float bakeSize = 0.0f;       // pixel height of a line
  int padding = 0;             // atlas pixels of distance field around a glyph
  int onEdge = 0;              // distance value on the outline
  float distanceScale = 0.0f;  // value change per atlas pixel
  int width = 0;               // atlas pixels
  bool operator==(const AtlasParameters&) const = default;
};

// A baked atlas: where each glyph sits and the distances, a byte per pixel.
struct BakedAtlas {
  struct Box {
    char32_t codepoint = 0;
    int x = 0, y = 0;              // atlas pixels, top-left
    int width = 0, height = 0;     // atlas pixels
    int xOffset = 0, yOffset = 0;  // from the pen to the box's top-left, pixels at the bake size
    bool operator==(const Box&) const = default;
  };
  int width = 0;  // pixels
  int height = 0;
  std::vector<Box> boxes;
  std::vector<std::uint8_t> distances;  // width x height
  bool operator==(const BakedAtlas&) const = default;
};

// Where the build puts the atlas of a font in a content folder: Fonts/<font's stem>.atlas.
std::filesystem::path AtlasFileFor(const std::filesystem::path& contentRoot, const std::filesystem::path& font);

// FNV-1a 64 of a font file's bytes: the name of the font an atlas file was baked from.
std::uint64_t FontFileHash(std::span<const unsigned char> font);

std::string EncodeAtlasFile(const BakedAtlas& atlas, std::uint64_t fontHash, const AtlasParameters& parameters);

struct AtlasFileRead {
  std::optional<BakedAtlas> atlas;
  std::string error;  // why there is none: missing, stale or damaged
};
// The atlas of the file when it was baked from that font with those parameters.
AtlasFileRead DecodeAtlasFile(std::string_view bytes, std::uint64_t fontHash, const AtlasParameters& parameters);
AtlasFileRead ReadAtlasFile(const std::filesystem::path& file, std::uint64_t fontHash,
                            const AtlasParameters& parameters);

}  // namespace engine
