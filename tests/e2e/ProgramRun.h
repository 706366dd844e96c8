#pragma once
// Runs the real program in a folder of its own (data folder, log, summary) under a
// time limit, so a hang shows as a failure instead of stopping the suite.
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/TempDir.h"

namespace e2e {

struct RunResult {
  int exitCode = -1;  // 124: killed by the time limit
  std::string output; // standard output and error together
};

// `prefix` goes before the program (environment, ulimit); the data folder is the
// folder's "data" unless the arguments name another.
inline RunResult RunProgram(const std::filesystem::path& folder, const std::string& arguments,
                            const std::string& prefix = "", int seconds = 120) {
  const std::filesystem::path log = folder / "output.txt";
  std::string dataDir = arguments.find("--data-dir") == std::string::npos
                            ? " --data-dir '" + (folder / "data").string() + "'"
                            : std::string();
  const std::string command = prefix + " timeout -s KILL " + std::to_string(seconds) + " '" + STAMPEDE_BINARY +
                              "' " + arguments + dataDir + " > '" + log.string() + "' 2>&1 < /dev/null";
  const int status = std::system(command.c_str());
  RunResult result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (result.exitCode == 137) result.exitCode = 124;  // timeout's SIGKILL
  std::ifstream in(log, std::ios::binary);
  result.output.assign(std::istreambuf_iterator<char>(in), {});
  return result;
}

inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A copy of the shipped content to spoil, for --content.
inline std::filesystem::path CopyContent(const std::filesystem::path& folder) {
  const std::filesystem::path copy = folder / "content";
  std::filesystem::copy(STAMPEDE_SOURCE_CONTENT_DIR, copy, std::filesystem::copy_options::recursive);
  return copy;
}

}  // namespace e2e
