#pragma once
// A fresh, empty folder under the system temporary folder for one test, removed with
// everything in it when the object goes; tests in parallel processes never share one.
#include <filesystem>
#include <string>

namespace testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return _path; }
  // Writes `text` to a file below the folder, creating parent folders.
  void Write(const std::string& relative, const std::string& text) const;

 private:
  std::filesystem::path _path;
};

}  // namespace testing_support
