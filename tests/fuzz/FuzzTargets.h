#pragma once
// The entry points fuzzed by libFuzzer (scripts/fuzz.sh) and replayed over every file
// of tests/fuzz/corpus/<target>/ by the ordinary test suite (FuzzReplayTest). Each
// takes any bytes, must neither crash nor hang, and traps when a property it checks
// fails (a save that does not read back as it was written).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

int SaveFile(const uint8_t* data, size_t size);     // the save's XML, read, clamped, written, read again
int Preferences(const uint8_t* data, size_t size);  // the preference store's file
int Template(const uint8_t* data, size_t size);     // a template built and woken with every game component
int DataAsset(const uint8_t* data, size_t size);    // a level's data asset
int CommandLine(const uint8_t* data, size_t size);  // arguments, one per line
int Replay(const uint8_t* data, size_t size);       // a replay file

struct Target {
  std::string_view name;  // the corpus folder's name
  int (*run)(const uint8_t*, size_t);
};
inline constexpr Target kTargets[] = {
    {"save", SaveFile},        {"preferences", Preferences},  {"template", Template},
    {"data_asset", DataAsset}, {"command_line", CommandLine}, {"replay", Replay},
};

}  // namespace fuzz
