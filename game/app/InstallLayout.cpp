/*
 * Tests whether the shared folder beside the program holds a content directory, and takes the
 * content roots, font and atlas path from the installed or the build tree accordingly.
 */
#include "game/app/InstallLayout.h"

#include "engine/render/FontAtlasFile.h"

namespace fs = std::filesystem;

InstallLayout FindInstallLayout(const std::string& contentOption, const fs::path& programDir,
                                const BuildPlaces& build) {
  InstallLayout layout;
  std::error_code ec;
  const fs::path shared = (programDir / InstalledDataFolder).lexically_normal();
  layout.installed = !programDir.empty() && fs::is_directory(shared / "content", ec);
  fs::path authored = layout.installed ? shared / "content" : build.sourceContent;
  fs::path generated = layout.installed ? shared / "generated" : build.buildContent;
  // The option replaces just the authored root; the generated root and the font still follow the
  // installed or build choice.
  if (!contentOption.empty()) authored = contentOption;
  layout.contentRoots.push_back(authored);
  if (fs::is_directory(generated, ec)) layout.contentRoots.push_back(generated);
  const fs::path installedFont = shared / "fonts" / build.font.filename();
  layout.font = layout.installed && fs::is_regular_file(installedFont, ec) ? installedFont : build.font;
  layout.fontAtlas = engine::AtlasFileFor(generated, layout.font);
  return layout;
}
