/*
 * Packs a baked glyph atlas into one byte string that can check itself, and unpacks it again.
 * EncodeAtlasFile appends fixed-width fields, lowest byte first, and closes with a hash of all it
 * wrote. DecodeAtlasFile reads the same fields in the same order through a Reader, so the two must
 * change together. It checks from the outside in: length, magic, checksum, then format, font,
 * parameters and sizes. ReadAtlasFile adds the disk access and turns its failures into the same
 * kind of refusal.
 */
#include "engine/render/FontAtlasFile.h"

#include "engine/platform/AtomicFile.h"

#include <bit>
#include <cstring>

namespace engine {

namespace {

constexpr char Magic[8] = {'S', 'S', 'A', 'T', 'L', 'A', 'S', '\0'};
constexpr std::uint32_t Format = 1;
// 8 + 4 + 8 + 20 + 4 + 4 = 48 bytes; the 5 * 4 is the five atlas parameters, the last two terms
// are height and glyph count.
constexpr std::size_t HeaderBytes = sizeof Magic + 4 + 8 + 5 * 4 + 4 + 4;
constexpr std::size_t BoxBytes = 7 * 4;
constexpr std::size_t ChecksumBytes = 8;
constexpr int MaxHeight = 4096;  // pixels; the game's atlas is a few hundred
constexpr std::uint32_t MaxBoxes = 1u << 16;

std::uint64_t Fnv1a64(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  // The unsigned char keeps bytes from 0x80 up from being sign-extended into the high bits of the
  // hash.
  for (const unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

void Put(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : _bytes(bytes) {}
  // Does no bounds check of its own: the caller must have compared the length with what it is
  // about to read.
  std::uint64_t Get(int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= std::uint64_t{static_cast<unsigned char>(_bytes[_at++])} << (8 * i);
    return value;
  }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Get(4)); }
  int I32() { return static_cast<int>(static_cast<std::int32_t>(U32())); }
  float F32() { return std::bit_cast<float>(U32()); }
  std::size_t At() const { return _at; }

 private:
  std::string_view _bytes;
  std::size_t _at = 0;
};

AtlasFileRead Refuse(std::string why) { return {std::nullopt, std::move(why)}; }

}  // namespace

std::filesystem::path AtlasFileFor(const std::filesystem::path& contentRoot, const std::filesystem::path& font) {
  return contentRoot / "Fonts" / (font.stem().string() + ".atlas");
}

std::uint64_t FontFileHash(std::span<const unsigned char> font) {
  return Fnv1a64({reinterpret_cast<const char*>(font.data()), font.size()});
}

std::string EncodeAtlasFile(const BakedAtlas& atlas, std::uint64_t fontHash, const AtlasParameters& parameters) {
  std::string out(Magic, sizeof Magic);
  Put(out, Format, 4);
  Put(out, fontHash, 8);
  Put(out, std::bit_cast<std::uint32_t>(parameters.bakeSize), 4);
  Put(out, static_cast<std::uint32_t>(parameters.padding), 4);
  Put(out, static_cast<std::uint32_t>(parameters.onEdge), 4);
  Put(out, std::bit_cast<std::uint32_t>(parameters.distanceScale), 4);
  Put(out, static_cast<std::uint32_t>(parameters.width), 4);
  Put(out, static_cast<std::uint32_t>(atlas.height), 4);
  Put(out, atlas.boxes.size(), 4);
  for (const BakedAtlas::Box& box : atlas.boxes)
    for (const int value :
         {static_cast<int>(box.codepoint), box.x, box.y, box.width, box.height, box.xOffset, box.yOffset})
      Put(out, static_cast<std::uint32_t>(value), 4);
  out.append(reinterpret_cast<const char*>(atlas.distances.data()), atlas.distances.size());
  // The hash is computed before Put appends anything, so it covers all the bytes ahead of it and
  // not itself.
  Put(out, Fnv1a64(out), 8);
  return out;
}

AtlasFileRead DecodeAtlasFile(std::string_view bytes, std::uint64_t fontHash, const AtlasParameters& parameters) {
  if (bytes.size() < HeaderBytes + ChecksumBytes || std::memcmp(bytes.data(), Magic, sizeof Magic) != 0)
    return Refuse("is not a font atlas");
  const std::string_view body = bytes.substr(0, bytes.size() - ChecksumBytes);
  // Checked before the fields, so a flipped byte is reported as damage and not as another format
  // or font.
  if (Reader(bytes.substr(body.size())).Get(8) != Fnv1a64(body))
    return Refuse("is damaged (its checksum does not match)");
  Reader in(body.substr(sizeof Magic));
  const std::uint32_t format = in.U32();
  if (format != Format) return Refuse("is of another format (" + std::to_string(format) + ")");
  if (in.Get(8) != fontHash) return Refuse("was baked from another font");
  AtlasParameters stored;
  // Floats travel as their bits, so the exact comparison below holds after a round trip.
  stored.bakeSize = in.F32();
  stored.padding = in.I32();
  stored.onEdge = in.I32();
  stored.distanceScale = in.F32();
  stored.width = in.I32();
  if (!(stored == parameters)) return Refuse("was baked with other parameters");

  BakedAtlas atlas;
  atlas.width = stored.width;
  atlas.height = in.I32();
  const std::uint32_t count = in.U32();
  // The sign and limit tests come first, so the size sum works on bounded values. An atlas of 512
  // x 256 with 100 glyphs needs 48 + 2800 + 131072 = 133920 bytes in the body.
  if (atlas.width <= 0 || atlas.height <= 0 || atlas.height > MaxHeight || count > MaxBoxes ||
      body.size() != HeaderBytes + count * BoxBytes + static_cast<std::size_t>(atlas.width) * atlas.height)
    return Refuse("is damaged (its sizes do not add up)");
  atlas.boxes.resize(count);
  for (BakedAtlas::Box& box : atlas.boxes) {
    box.codepoint = in.U32();
    box.x = in.I32();
    box.y = in.I32();
    box.width = in.I32();
    box.height = in.I32();
    box.xOffset = in.I32();
    box.yOffset = in.I32();
    // Subtracting from the atlas size avoids the overflow that x + width could have. In an atlas
    // 512 wide, a box at x 500 may be 12 wide but not 13.
    if (box.x < 0 || box.y < 0 || box.width < 0 || box.height < 0 || box.width > atlas.width - box.x ||
        box.height > atlas.height - box.y)
      return Refuse("is damaged (a glyph lies outside the atlas)");
  }
  // The reader began after the magic, so its position is short by that length.
  const std::string_view distances = body.substr(in.At() + sizeof Magic);
  atlas.distances.assign(distances.begin(), distances.end());
  return {std::move(atlas), {}};
}

AtlasFileRead ReadAtlasFile(const std::filesystem::path& file, std::uint64_t fontHash,
                            const AtlasParameters& parameters) {
  const FileRead read = ReadWholeFile(file);
  switch (read.status) {
    case ReadStatus::Ok: return DecodeAtlasFile(read.bytes, fontHash, parameters);
    case ReadStatus::Missing: return Refuse("is missing");
    case ReadStatus::TooLarge: return Refuse("is too large for a font atlas");
    default: return Refuse("cannot be read: " + read.error);
  }
}

}  // namespace engine
