#pragma once
// Where the program finds what it reads: installed, beside its own folder
// (<prefix>/bin/stampede reads <prefix>/share/stoplight-stampede); otherwise from the
// source and build trees it was built in. --content always comes first.
#include <filesystem>
#include <string>
#include <vector>

struct InstallLayout {
  // The resource store's roots, first found first: the authored content, then the
  // generated content (the synthesized sounds).
  std::vector<std::filesystem::path> contentRoots;
  std::filesystem::path font;       // the interface font
  std::filesystem::path fontAtlas;  // its atlas as the build baked it, in the generated content
  bool installed = false;           // found beside the program rather than in the build trees
};

// The places the build knows about: its source content, its generated content and the font.
struct BuildPlaces {
  std::filesystem::path sourceContent = STAMPEDE_SOURCE_CONTENT_DIR;
  std::filesystem::path buildContent = STAMPEDE_BUILD_CONTENT_DIR;
  std::filesystem::path font = STAMPEDE_FONT_PATH;
};

// `contentOption`: --content, or empty. `programDir`: the folder of the running program.
InstallLayout FindInstallLayout(const std::string& contentOption, const std::filesystem::path& programDir,
                                const BuildPlaces& build = {});

// The shared data folder of an installed program, relative to its bin folder.
inline constexpr const char* InstalledDataFolder = "../share/stoplight-stampede";
