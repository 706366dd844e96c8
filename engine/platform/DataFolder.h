#pragma once
// The game's persistent data folder: every file the game writes lives under it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class DataFolder {
 public:
  static constexpr std::string_view kFolderName = "stoplight-stampede";

  // Where the folder is, without touching the disk: the override when given (made
  // absolute against the working directory), else $XDG_DATA_HOME/stoplight-stampede,
  // else $HOME/.local/share/stoplight-stampede. A relative or empty XDG_DATA_HOME is
  // ignored, as the XDG base directory rules require. Empty when no home is known.
  static std::filesystem::path Resolve(const std::filesystem::path& overridePath, const char* xdgDataHome,
                                       const char* home);
  // The same, reading XDG_DATA_HOME and HOME (or the password database) from the process.
  static std::filesystem::path Resolve(const std::filesystem::path& overridePath = {});

  // The game's folder below an XDG base folder: `xdgValue`/stoplight-stampede when
  // that is an absolute path, else `home`/`homeRelative`/stoplight-stampede; empty
  // when neither is known.
  static std::filesystem::path BaseFolder(const char* xdgValue, const char* home,
                                          const std::filesystem::path& homeRelative);
  // HOME, or the password database's home folder when HOME is unset or empty.
  static std::string Home();

  // Resolves and creates the folder when missing. None (and an error in the log)
  // when it cannot be found or made; the program should then exit non-zero.
  static std::optional<DataFolder> Open(const std::filesystem::path& overridePath = {});

  // The folder at `path` as it is, unchecked and not created: for a run that goes on
  // when the folder cannot be used (its writes then fail, and say so).
  static DataFolder Unchecked(const std::filesystem::path& path) { return DataFolder(path); }

  const std::filesystem::path& Path() const { return _path; }
  // A file directly or deeper below the folder. The name must be relative and must
  // not climb out with "..": anything else is a programmer error (an empty path in
  // release builds, which every writer refuses).
  std::filesystem::path File(std::string_view relativeName) const;
  // Whether a name can be used with File().
  static bool IsSafeRelativeName(std::string_view relativeName);

 private:
  explicit DataFolder(std::filesystem::path path) : _path(std::move(path)) {}

  std::filesystem::path _path;  // absolute; exists once opened
};

}  // namespace engine
