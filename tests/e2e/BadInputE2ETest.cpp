// Malformed input of every kind the program reads (its command line, the save file,
// the preferences, the authored content), each fed to the real program: each gets
// its message, none crashes or hangs, and none loses the rest of the save.
#include <sys/stat.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/e2e/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Level 4 and 130 coins are the values a row expects back when its save must survive. The first 60
// bytes, which TruncatedSave keeps, end inside the closing tag of LevelNumber ("</Le"), so the
// root is never closed and CoinValue is not reached.
constexpr const char* kGoodSave =
    "<SaveData>\n  <FirstStart>1</FirstStart>\n  <LevelNumber>4</LevelNumber>\n  "
    "<CoinValue>130</CoinValue>\n</SaveData>\n";
// The test body looks for the exact text "--summary s.json" in this and swaps in a path inside the
// test's folder; a change to that option here needs the same change there.
constexpr const char* kPlay = "--headless --frames 200 --summary s.json";
// Negative, so it cannot be mistaken for a process exit status, which runs from 0 to 255.
constexpr int kAnyFailure = -2;

// One row of kCases. Rows fill the fields by position, so a new field belongs at the end with a
// default, or the existing rows shift.
struct BadInput {
  // Becomes the last part of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  // Spoils what the case is about in the test's folder; returns the arguments.
  std::function<std::string(const fs::path& folder)> prepare;
  // Content that is refused is expected to give 2 when played and 1 under --validate-content; a
  // spoiled save or preference file still gives 0, because the game plays on.
  int exitCode;         // kAnyFailure: any code but 0
  const char* message;  // printed by the program
  // What must still hold afterwards: the summary's level number and coins (0: not checked).
  int level = 0;
  // Compared only when level is above 0; a row that sets level must set this too, or the summary
  // is held against -1.
  int coins = -1;
  // The suffix must be a single dotted part: the test cuts at the last dot to find the file it
  // came from.
  const char* keptAside = nullptr;  // "<file><suffix>" in the data folder must hold what <file> held
};

// GoogleTest finds this through the type's namespace and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

// Takes a std::string, not a C string, so BinarySave can pass its 7 bytes with a zero at the
// front.
std::string Save(const fs::path& folder, const std::string& bytes) {
  e2e::WriteFile(folder / "data" / "GameSettingsSave.xml", bytes);
  return kPlay;
}

// Does not check that the children are balanced; SaveNestedDeep relies on that to leave its tags
// open.
std::string Saved(const std::string& children) { return "<SaveData>\n" + children + "</SaveData>\n"; }

// Rewrites one content file of a fresh copy of the content and plays with it.
std::function<std::string(const fs::path&)> Content(const char* file, std::function<void(std::string&)> spoil,
                                                    const char* mode = kPlay) {
  // Captures by value: the table is built before any test runs, and this is called much later,
  // when Content's parameters are gone.
  return [=](const fs::path& folder) {
    const fs::path copy = e2e::CopyContent(folder);
    std::string text = e2e::ReadFile(copy / file);
    spoil(text);
    e2e::WriteFile(copy / file, text);
    // The single quotes keep a folder name with spaces as one argument; the path itself must not
    // contain one.
    return std::string(mode) + " --content '" + copy.string() + "'";
  };
}

// Changes the first match only. The assertion fails the case when the authored text no longer
// holds `from`, which would otherwise leave the content unspoiled. It ends only this function,
// which must return void for ASSERT_NE to compile.
void Replace(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

std::function<void(std::string&)> Swap(std::string from, std::string to) {
  return [=](std::string& text) { Replace(text, from, to); };
}

std::string Arguments(std::string arguments) { return arguments; }

// A save that cannot be read as a whole falls back to level 1 and 0 coins, while one bad value
// costs only itself: "lots" for the coins still leaves level 4. Rows ending in "Checked" repeat a
// spoiled file under --validate-content. 1e999 is beyond the largest double (about 1.8e308), and
// JSON has no NaN.
const BadInput kCases[] = {
    // The command line.
    {"UnknownOption", [](auto&) { return Arguments("--headless --bogus"); }, kAnyFailure, "--bogus"},
    {"NegativeFrames", [](auto&) { return Arguments("--headless --frames -5"); }, kAnyFailure, "--frames"},
    {"HugeFrames", [](auto&) { return Arguments("--headless --frames 99999999999999999999999"); }, kAnyFailure,
     "--frames"},
    {"LevelZero", [](auto&) { return Arguments("--headless --level 0"); }, kAnyFailure, "--level"},
    {"NegativeLevel", [](auto&) { return Arguments("--headless --level -3"); }, kAnyFailure, "--level"},
    {"NegativeSeed", [](auto&) { return Arguments("--headless --seed -1 --frames 5"); }, kAnyFailure, "--seed"},
    {"MissingContentFolder", [](auto&) { return Arguments("--headless --frames 5 --content /nonexistent/content"); }, 2,
     "Scenes/build.json"},
    {"SummaryIntoAMissingFolder",
     [](auto&) { return Arguments("--headless --frames 5 --summary /nonexistent/folder/s.json"); }, 3,
     "/nonexistent/folder/s.json"},

    // The save file.
    {"EmptySave", [](auto& f) { return Save(f, ""); }, 0, "kept as GameSettingsSave.xml.corrupt", 1, 0,
     "GameSettingsSave.xml.corrupt"},
    {"TruncatedSave", [](auto& f) { return Save(f, std::string(kGoodSave).substr(0, 60)); }, 0,
     "kept as GameSettingsSave.xml.corrupt", 1, 0, "GameSettingsSave.xml.corrupt"},
    {"BinarySave", [](auto& f) { return Save(f, std::string("\x00\xff\xfe\x01<\x80\x81", 7)); }, 0,
     "kept as GameSettingsSave.xml.corrupt", 1, 0, "GameSettingsSave.xml.corrupt"},
    {"SaveNestedDeep",
     [](auto& f) {
       // 100,000 tags opened and none closed, so the root's closing tag does not match. Code that
       // recursed once per element could run out of stack here. LevelNumber 4 comes before the
       // damage, yet the row expects level 1: nothing is taken from a broken file.
       std::string deep;
       for (int i = 0; i < 100000; ++i) deep += "<a>";
       return Save(f, Saved("  <LevelNumber>4</LevelNumber>\n  <CoinValue>" + deep + "130"));
     },
     0, "kept as GameSettingsSave.xml.corrupt", 1, 0, "GameSettingsSave.xml.corrupt"},
    {"SaveNestedDeepButWhole",
     [](auto& f) {
       // The same depth with every tag closed, about 700,000 bytes: well-formed, so the 130 in the
       // innermost element must still count as the coins.
       std::string open, close;
       for (int i = 0; i < 100000; ++i) open += "<a>", close += "</a>";
       return Save(f, Saved("  <LevelNumber>4</LevelNumber>\n  <CoinValue>" + open + "130" + close + "</CoinValue>\n"));
     },
     0, "", 4, 130},
    {"SaveWithEntityExpansion",
     [](auto& f) {
       // Each entity repeats the one before ten times, so &c; stands for 10 x 10 x 10 = 1000
       // letters. The values beside it must still be read.
       return Save(f,
                   "<!DOCTYPE SaveData [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                   "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>\n" +
                       Saved("  <LevelNumber>4</LevelNumber>\n  <CoinValue>130</CoinValue>\n  <Junk>&c;</Junk>\n"));
     },
     0, "", 4, 130},
    {"SaveWithWrongTypes",
     [](auto& f) { return Save(f, Saved("  <LevelNumber>4</LevelNumber>\n  <CoinValue>lots</CoinValue>\n")); }, 0,
     "save value of \"CoinValue\" is not", 4, 0},
    {"SaveWithNegativeCounters",
     [](auto& f) { return Save(f, Saved("  <LevelNumber>-3</LevelNumber>\n  <CoinValue>-500</CoinValue>\n")); }, 0,
     "CoinValue -500 is outside 0..2147483647; using 0", 1, 0},
    {"SaveWithCountersPast32Bits",
     [](auto& f) { return Save(f, Saved("  <LevelNumber>4</LevelNumber>\n  <CoinValue>99999999999</CoinValue>\n")); },
     0, "CoinValue 99999999999 is outside 0..2147483647; using 2147483647", 4, 2147483647},
    {"SaveWithAByteOrderMark", [](auto& f) { return Save(f, std::string("\xef\xbb\xbf") + kGoodSave); }, 0, "", 4, 130},
    {"SaveTooLarge",
     [](auto& f) {
       // 2 << 20 is 2,097,152 bytes of padding in a well-formed save; level 1 instead of 4 shows
       // it was refused for its size alone.
       return Save(f, Saved("  <LevelNumber>4</LevelNumber>\n  <Pad>" + std::string(2 << 20, 'x') + "</Pad>\n"));
     },
     0, "is larger than", 1, 0},
    {"SaveIsAFolder",
     [](auto& f) {
       fs::create_directories(f / "data" / "GameSettingsSave.xml" / "inside");
       return std::string(kPlay);
     },
     0, "is not a plain file", 1, 0},
    {"SaveIsANamedPipe",
     [](auto& f) {
       // mkfifo makes no parent folders. Opening a pipe to read blocks until a writer comes, and
       // none does, so the program has to check the file's kind first.
       fs::create_directories(f / "data");
       ::mkfifo((f / "data" / "GameSettingsSave.xml").c_str(), 0644);
       return std::string(kPlay);
     },
     0, "is not a plain file", 1, 0},

    // The preference store.
    {"DamagedPreferences",
     [](auto& f) {
       // The closing brace is missing. The good save next to it must still give level 4 and 130
       // coins: damage to one store does not reach the other.
       e2e::WriteFile(f / "data" / "preferences.json", "{\"session_count\": 3");
       return Save(f, kGoodSave);
     },
     0, "kept as preferences.json.damaged", 4, 130, "preferences.json.damaged"},
    {"PreferencesAreAFolder",
     [](auto& f) {
       fs::create_directories(f / "data" / "preferences.json" / "inside");
       return Save(f, kGoodSave);
     },
     0, "is not a plain file", 4, 130},

    // The authored content: the game and the content check refuse the same files.
    {"NumberPastADouble",
     Content("StaticData/Level_1.json", Swap("\"timerDurationSeconds\": 90", "\"timerDurationSeconds\": 1e999")), 2,
     "StaticData/Level_1.json: not valid JSON"},
    {"NumberPastADoubleChecked",
     Content("StaticData/Level_1.json", Swap("\"timerDurationSeconds\": 90", "\"timerDurationSeconds\": 1e999"),
             "--validate-content"),
     1, "StaticData/Level_1.json: not valid JSON"},
    {"NotANumber", Content("StaticData/Level_1.json", Swap("\"minRedTime\": 2", "\"minRedTime\": NaN")), 2,
     "StaticData/Level_1.json: not valid JSON"},
    {"HugeArray",
     Content("StaticData/Level_1.json",
             [](std::string& text) {
               // Builds 200,001 numbers, the first 0 included. The closing bracket is added below,
               // so the JSON is valid and the refusal has to come from the field's length.
               std::string many = "[0";
               for (int i = 0; i < 200000; ++i) many += ", 1";
               Replace(text, "\"fogColorGround\": [0.96, 0.87, 0.72, 1]", "\"fogColorGround\": " + many + "]");
             }),
     2, "field 'fogColorGround': expected a list of 4 numbers"},
    {"NegativeDuration",
     Content("StaticData/Level_1.json", Swap("\"timerDurationSeconds\": 90", "\"timerDurationSeconds\": -5")), 2,
     "field 'timerDurationSeconds': must be at least 1 second, not -5"},
    {"NegativeDurationChecked",
     Content("StaticData/Level_1.json", Swap("\"timerDurationSeconds\": 90", "\"timerDurationSeconds\": -5"),
             "--validate-content"),
     1, "field 'timerDurationSeconds': must be at least 1 second, not -5"},
    {"GreenRangeUpsideDown", Content("StaticData/Level_1.json", Swap("\"maxGreenTime\": 5", "\"maxGreenTime\": 1")), 2,
     "field 'maxGreenTime': must be at least minGreenTime (3), not 1"},
    {"FieldLeftOut", Content("StaticData/Level_1.json", Swap("\"timerDurationSeconds\": 90,", "")), 2,
     "StaticData/Level_1.json: data asset 'StaticData/Level_1': missing field(s) 'timerDurationSeconds'"},
    {"FieldLeftOutChecked",
     Content("StaticData/Level_1.json", Swap("\"timerDurationSeconds\": 90,", ""), "--validate-content"), 1,
     "missing field(s) 'timerDurationSeconds'"},
    {"NoLevelsToBuild", Content("Scenes/Game.json", Swap("\"_numberLevels\": 30", "\"_numberLevels\": 0")), 2,
     "field '_numberLevels': must be at least 1, not 0"},
    {"NegativeLevelCountChecked",
     Content("Scenes/Game.json", Swap("\"_numberLevels\": 30", "\"_numberLevels\": -1"), "--validate-content"), 1,
     "field '_numberLevels': must be at least 1, not -1"},
    {"PrefabIncludingItself",
     Content("Prefabs/Finish.json",
             [](std::string& text) {
               // Puts the prefab first among its own children. The trailing comma needs a list
               // that already has an entry; otherwise the file would fail as invalid JSON instead.
               Replace(text, "\"children\": [", "\"children\": [{\"prefab\": \"Prefabs/Finish\"}, ");
             }),
     2, "prefab 'Prefabs/Finish' includes itself"},
    {"PrefabIncludingItselfChecked",
     Content(
         "Prefabs/Finish.json",
         [](std::string& text) {
           Replace(text, "\"children\": [", "\"children\": [{\"prefab\": \"Prefabs/Finish\"}, ");
         },
         "--validate-content"),
     1, "prefab 'Prefabs/Finish' includes itself"},
    {"TruncatedContent", Content("Prefabs/Finish.json", [](std::string& text) { text.resize(text.size() / 2); }), 2,
     "Prefabs/Finish.json: not valid JSON"},
};

class BadInputE2E : public ::testing::TestWithParam<BadInput> {
 protected:
  // GoogleTest makes a new fixture for each row, so no case sees another's save or content.
  testing_support::TempDir dir;
};

TEST_P(BadInputE2E, GetsItsMessageWithoutACrashOrAHangAndKeepsTheRestOfTheSave) {
  const BadInput& c = GetParam();
  std::string arguments = c.prepare(dir.Path());
  // "GameSettingsSave.xml.corrupt" keeps what "GameSettingsSave.xml" held.
  std::string spoiled;
  // Read after prepare has written the file and before the run, which is expected to move it
  // aside.
  if (c.keptAside) {
    const std::string aside = c.keptAside;
    spoiled = e2e::ReadFile(dir.Path() / "data" / aside.substr(0, aside.rfind('.')));
  }
  // Relative output names land in the test's folder.
  const size_t summary = arguments.find("--summary s.json");
  // 16 is the length of "--summary s.json". Rows that do not play through kPlay have no such text
  // and stay as they are.
  if (summary != std::string::npos)
    arguments.replace(summary, 16, "--summary '" + (dir.Path() / "s.json").string() + "'");

  const e2e::RunResult run = e2e::RunProgram(dir.Path(), arguments);

  // 124 is the status the timeout command gives a run it had to stop. Asserted, as the checks
  // below mean nothing after a hang.
  ASSERT_NE(run.exitCode, 124) << "hung\n" << run.output;
  if (c.exitCode == kAnyFailure) {
    EXPECT_NE(run.exitCode, 0) << run.output;
    // A shell reports death by signal as 128 plus its number, 139 for a segmentation fault, which
    // would otherwise pass as a failure.
    EXPECT_LT(run.exitCode, 128) << "died of a signal\n" << run.output;
  } else {
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
  }
  EXPECT_NE(run.output.find(c.message), std::string::npos) << "expected \"" << c.message << "\" in\n" << run.output;
  // The C++ runtime prints this when an exception goes uncaught.
  EXPECT_EQ(run.output.find("terminate called"), std::string::npos) << run.output;
  // Only rows that play with kPlay may set a level, since no other run is asked for s.json.
  if (c.level > 0) {
    const json s = json::parse(e2e::ReadFile(dir.Path() / "s.json"));
    EXPECT_EQ(s["level_number"], c.level);
    EXPECT_EQ(s["coins_before"], c.coins);
  }
  if (c.keptAside) {
    EXPECT_EQ(e2e::ReadFile(dir.Path() / "data" / c.keptAside), spoiled);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInputE2E, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
