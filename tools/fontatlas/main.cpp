// stampede_fontatlas: bakes the interface font's distance-field atlas into a content
// folder (the build runs it into the build tree), so that the game reads it at start
// instead of baking it there.
//
//   stampede_fontatlas --font FONT.ttf --out DIR   ->   DIR/Fonts/FONT.atlas

#include <cstdio>
#include <filesystem>

#include <CLI/CLI.hpp>

#include "engine/platform/AtomicFile.h"
#include "engine/render/Font.h"
#include "engine/render/FontAtlasFile.h"

int main(int argc, char** argv) {
  CLI::App app{"Bakes Stoplight Stampede's font atlas."};
  std::filesystem::path fontFile;
  std::filesystem::path out;
  app.add_option("--font", fontFile, "the TrueType font of the interface")->required();
  app.add_option("--out", out, "content folder to write Fonts/<font>.atlas into")->required();
  CLI11_PARSE(app, argc, argv);

  const std::shared_ptr<engine::Font> font = engine::Font::Load(fontFile);
  if (!font) return 1;
  const std::filesystem::path file = engine::AtlasFileFor(out, fontFile);
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  const engine::WriteResult written = engine::WriteFileAtomically(
      file, engine::EncodeAtlasFile(font->Bake(), font->FileHash(), engine::Font::BakeParameters()));
  if (!written) {
    std::fprintf(stderr, "stampede_fontatlas: %s cannot be written: %s\n", file.string().c_str(),
                 written.error.c_str());
    return 1;
  }
  return 0;
}
