#pragma once
// Runs the real program in a folder of its own (data folder, log, summary) under a
// time limit, so a hang shows as a failure instead of stopping the suite.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/TempDir.h"

namespace e2e {

struct RunResult {
  int exitCode = -1;   // 124: killed by the time limit
  std::string output;  // standard output and error together
};

// `prefix` goes before the program (environment, ulimit); the data folder is the
// folder's "data" unless the arguments name another.
inline std::string ReadFile(const std::filesystem::path& file);

// `prefix` runs before the program in its own shell (environment, `ulimit -f 1;`), so
// a file-size limit reaches the program but not the capture of its output. The data
// folder is the folder's "data" unless the arguments name another; `program` is this
// build's unless a test runs a copy of it.
inline RunResult RunProgram(const std::filesystem::path& folder, const std::string& arguments,
                            const std::string& prefix = "", int seconds = 120,
                            const std::filesystem::path& program = STAMPEDE_BINARY) {
  const std::filesystem::path log = folder / "output.txt";
  const std::filesystem::path code = folder / "exit-code.txt";
  std::string dataDir = arguments.find("--data-dir") == std::string::npos
                            ? " --data-dir '" + (folder / "data").string() + "'"
                            : std::string();
  const std::string command = "( " + prefix + " timeout -s KILL " + std::to_string(seconds) + " '" + program.string() +
                              "' " + arguments + dataDir + " < /dev/null; echo $? > '" + code.string() +
                              "' ) 2>&1 | cat > '" + log.string() + "'";
  std::system(command.c_str());
  RunResult result;
  const std::string status = ReadFile(code);
  result.exitCode = status.empty() ? -1 : std::stoi(status);
  if (result.exitCode == 137) result.exitCode = 124;  // timeout's SIGKILL
  result.output = ReadFile(log);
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
