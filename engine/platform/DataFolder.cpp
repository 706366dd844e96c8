/*
 * Settles which folder holds the game's data, makes it on demand and builds paths for files below
 * it. Open() gathers the environment through the one-argument Resolve(), which passes plain values
 * to the three-argument one, so the choice itself depends on no hidden state. An empty path
 * travels up this chain as "no folder known", and Open() turns it into a log line and no object.
 */
#include "engine/platform/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cassert>
#include <cstdlib>
#include <system_error>
#include <vector>

#include <spdlog/spdlog.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

// "/a/b/../c/" and "/a/c" name one folder; keep one spelling so paths compare equal.
fs::path Normal(const fs::path& path) {
  // A trailing slash survives lexically_normal() as an empty file name, so "/a/c/" is cut to
  // "/a/c"; the root "/" has no relative part and stays.
  fs::path normal = path.lexically_normal();
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal;
}

}  // namespace

fs::path DataFolder::Resolve(const fs::path& overridePath, const char* xdgDataHome, const char* home) {
  if (!overridePath.empty()) {
    std::error_code error;
    fs::path absolute = fs::absolute(overridePath, error);
    return Normal(error ? overridePath : absolute);
  }
  return BaseFolder(xdgDataHome, home, ".local/share");
}

fs::path DataFolder::BaseFolder(const char* xdgValue, const char* home, const fs::path& homeRelative) {
  if (xdgValue != nullptr && *xdgValue != '\0' && fs::path(xdgValue).is_absolute()) {
    return Normal(fs::path(xdgValue) / kFolderName);
  }
  if (home != nullptr && *home != '\0') {
    return Normal(fs::path(home) / homeRelative / kFolderName);
  }
  return {};
}

namespace {

// HOME may be unset under service managers; the password database still knows.
std::string HomeFromPasswordDatabase() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf() gives -1 when the system sets no limit, hence the fallback size.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* result = nullptr;
  // A user without an entry yields 0 with a null result, so both are checked. pw_dir points into
  // the local buffer and is copied into the returned string.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
      result->pw_dir != nullptr) {
    return result->pw_dir;
  }
  return {};
}

}  // namespace

std::string DataFolder::Home() {
  const char* home = std::getenv("HOME");
  return home != nullptr && *home != '\0' ? std::string(home) : HomeFromPasswordDatabase();
}

fs::path DataFolder::Resolve(const fs::path& overridePath) {
  // Named so that the pointer from c_str() stays valid during the call.
  const std::string home = Home();
  return Resolve(overridePath, std::getenv("XDG_DATA_HOME"), home.c_str());
}

std::optional<DataFolder> DataFolder::Open(const fs::path& overridePath) {
  fs::path path = Resolve(overridePath);
  if (path.empty()) {
    spdlog::error("[platform] no data folder: neither XDG_DATA_HOME nor a home folder is known");
    return std::nullopt;
  }
  std::error_code error;
  fs::create_directories(path, error);
  if (error || !fs::is_directory(path, error)) {
    spdlog::error("[platform] cannot create the data folder {}: {}", path.string(),
                  error ? error.message() : "not a folder");
    return std::nullopt;
  }
  return DataFolder(path);
}

bool DataFolder::IsSafeRelativeName(std::string_view relativeName) {
  fs::path name(relativeName);
  if (relativeName.empty() || name.is_absolute() || name.has_root_name()) return false;
  // Whole parts are compared: "a..b" passes, while "a/../b" is refused although it would stay
  // inside.
  for (const fs::path& part : name) {
    if (part == "..") return false;
  }
  return true;
}

fs::path DataFolder::File(std::string_view relativeName) const {
  if (!IsSafeRelativeName(relativeName)) {
    assert(false && "data folder files are named relative to it, without ..");
    spdlog::error("[platform] refused a file name outside the data folder: {}", relativeName);
    return {};
  }
  // The check above matters here: joining an absolute path with / would drop _path altogether.
  return _path / fs::path(relativeName);
}

}  // namespace engine
