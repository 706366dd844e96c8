/*
 * Tests a small store of integers and strings kept as JSON in a data folder: what reads return for
 * missing or unfitting values, how writes reach the disk, and what becomes of a damaged file. Each
 * test has its own folder, and lasting values are checked by building a second store over the same
 * folder. A store built without a folder lives in memory only, which is how the shared one starts
 * until another store is assigned to it.
 */
#include "engine/platform/PreferenceStore.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/engine/platform/TempFolder.h"
#include "tests/support/CaseNames.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, so damaged contents can be compared exactly. A file
// that cannot be opened reads as an empty string.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Directory iteration has no fixed order, hence the sort. Listing every entry also brings to light
// temporary files that a write left behind.
std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class PreferenceStoreTest : public ::testing::Test {
 protected:
  test::TempFolder _temp;
  // Must stay below _temp: members are initialised in the order they are declared, and this one
  // opens the folder that _temp makes.
  DataFolder _folder = *DataFolder::Open(_temp.Path());
};

TEST_F(PreferenceStoreTest, ValuesSurviveReopening) {
  {
    // This store is gone at the end of the block, so the values read further down can only come
    // from the file.
    PreferenceStore store(_folder);
    EXPECT_EQ(store.GetInt("session_count"), 0);
    EXPECT_EQ(store.GetInt("missing", 7), 7);
    EXPECT_EQ(store.GetString("missing", "none"), "none");
    EXPECT_TRUE(store.SetInt("session_count", 3));
    EXPECT_TRUE(store.SetInt("session_count", 4));
    EXPECT_TRUE(store.SetInt("lowest", std::numeric_limits<int>::min()));
    // The quote and the line break have to be escaped in JSON, so this checks both the writing and
    // the reading side.
    EXPECT_TRUE(store.SetString("device", "ab\"c\n"));
    EXPECT_TRUE(store.SetString("gone", "x"));
    EXPECT_TRUE(store.DeleteKey("gone"));
  }
  PreferenceStore reopened(_folder);
  EXPECT_EQ(reopened.GetInt("session_count"), 4);
  EXPECT_EQ(reopened.GetInt("lowest"), std::numeric_limits<int>::min());
  EXPECT_EQ(reopened.GetString("device"), "ab\"c\n");
  EXPECT_FALSE(reopened.HasKey("gone"));
  EXPECT_EQ(reopened.File(), _temp.Path() / "preferences.json");
}

TEST_F(PreferenceStoreTest, WrongTypesAndOutOfRangeValuesGiveTheDefault) {
  // The temporary stream is destroyed at the end of the statement, which closes the file before
  // the store reads it.
  std::ofstream(_folder.File("preferences.json"))
      << R"({"text": "5", "real": 2.5, "huge": 99999999999, "hugeNegative": -99999999999, "number": 12})";
  PreferenceStore store(_folder);
  EXPECT_EQ(store.GetInt("text", -1), -1);
  // A real number is not cut to 2, and the huge ones, beyond a 32-bit int, are not wrapped or
  // clamped: the caller's default comes back instead.
  EXPECT_EQ(store.GetInt("real", -1), -1);
  EXPECT_EQ(store.GetInt("huge", -1), -1);
  EXPECT_EQ(store.GetInt("hugeNegative", -1), -1);
  EXPECT_EQ(store.GetString("number", "d"), "d");
  EXPECT_EQ(store.GetInt("number"), 12);
}

// A reader that opened the old file keeps seeing it whole: the new one arrives by a
// rename, never by rewriting the old bytes in place, and no temporary file is left.
TEST_F(PreferenceStoreTest, WritesReplaceTheFileAtomically) {
  PreferenceStore store(_folder);
  ASSERT_TRUE(store.SetInt("a", 1));
  std::string before = ReadText(store.File());
  // On POSIX systems an open stream stays with the old file even after another is renamed over its
  // name, so this reader can tell a replacement from a rewrite.
  std::ifstream oldReader(store.File(), std::ios::binary);
  ASSERT_TRUE(oldReader.is_open());

  ASSERT_TRUE(store.SetString("b", std::string(10000, 'x')));

  std::ostringstream oldView;
  oldView << oldReader.rdbuf();
  EXPECT_EQ(oldView.str(), before);
  EXPECT_NE(ReadText(store.File()), before);
  EXPECT_EQ(FileNames(_temp.Path()), std::vector<std::string>{"preferences.json"});
}

// A folder squatting on the file's name once the store is open makes every write
// fail (even as root); one there at the start would be moved aside.
TEST_F(PreferenceStoreTest, FailedWriteIsReportedAndKeepsTheValueInMemory) {
  PreferenceStore store(_folder);
  // The inner folder keeps the outer one from being empty, so neither a rename onto it nor a plain
  // remove can clear the way.
  fs::create_directories(_temp.Path() / "preferences.json" / "occupied");
  EXPECT_FALSE(store.SetInt("a", 2));
  EXPECT_EQ(store.GetInt("a"), 2);
  // The failed write has also cleaned up after itself: no temporary file stands beside the folder.
  EXPECT_EQ(FileNames(_temp.Path()), std::vector<std::string>{"preferences.json"});
  EXPECT_TRUE(fs::is_directory(_temp.Path() / "preferences.json" / "occupied"));
}

// Writing a value a key already holds leaves the file alone, unless the last write
// failed: then the file may not hold it, and it is written again.
TEST_F(PreferenceStoreTest, TheValueAKeyHoldsAlreadyIsNotWrittenAgainUnlessAWriteFailed) {
  PreferenceStore store(_folder);
  ASSERT_TRUE(store.SetInt("count", 0));
  ASSERT_TRUE(store.SetString("name", "x"));
  // With the file deleted by hand, its return shows that a write took place and its absence that
  // none did.
  fs::remove(store.File());
  EXPECT_TRUE(store.SetInt("count", 0));
  EXPECT_TRUE(store.SetString("name", "x"));
  EXPECT_FALSE(fs::exists(store.File())) << "nothing changed, nothing written";
  EXPECT_TRUE(store.SetString("count", "0")) << "another type is a change";
  EXPECT_TRUE(fs::exists(store.File()));

  fs::remove(store.File());
  fs::create_directories(_temp.Path() / "preferences.json" / "occupied");
  // Memory now holds 1 but the disk does not, so the same call below must not pass as unchanged.
  EXPECT_FALSE(store.SetInt("count", 1));
  fs::remove_all(_temp.Path() / "preferences.json");
  EXPECT_TRUE(store.SetInt("count", 1)) << "the failed write is tried again";
  EXPECT_EQ(PreferenceStore(_folder).GetInt("count"), 1);
}

struct DamagedCase {
  const char* name;
  const char* contents;
};

// Adds the parameter to the existing fixture, so each damaged row also starts with a fresh folder.
class PreferenceStoreDamaged : public PreferenceStoreTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(PreferenceStoreDamaged, IsTreatedAsEmptyAndKeptAside) {
  const std::string contents = GetParam().contents;
  std::ofstream(_folder.File("preferences.json"), std::ios::binary) << contents;

  PreferenceStore store(_folder);
  EXPECT_EQ(store.GetInt("session_count"), 0);
  EXPECT_EQ(ReadText(_temp.Path() / "preferences.json.damaged"), contents);

  // The damaged file is out of the way by now, so writing works as in an empty folder, and a new
  // store can read the result.
  ASSERT_TRUE(store.SetInt("session_count", 1));
  EXPECT_EQ(PreferenceStore(_folder).GetInt("session_count"), 1);
}

using testing_support::PrintTo;

// "NotAnObject" is valid JSON but has no keys, so a store that only checked for parse errors would
// miss it.
INSTANTIATE_TEST_SUITE_P(Cases, PreferenceStoreDamaged,
                         ::testing::Values(DamagedCase{"Empty", ""}, DamagedCase{"Truncated", R"({"session_count": 3)"},
                                           DamagedCase{"NotAnObject", "[1, 2, 3]"},
                                           DamagedCase{"Garbage", "\x01\x02 not json"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Opening a store is enough to move a damaged file aside, so each short-lived store here makes one
// copy. The second finds the first name taken and uses the suffix .1.
TEST_F(PreferenceStoreTest, EarlierDamagedCopiesAreNotOverwritten) {
  std::ofstream(_folder.File("preferences.json")) << "first damage";
  { PreferenceStore store(_folder); }
  std::ofstream(_folder.File("preferences.json")) << "second damage";
  { PreferenceStore store(_folder); }
  EXPECT_EQ(ReadText(_temp.Path() / "preferences.json.damaged"), "first damage");
  EXPECT_EQ(ReadText(_temp.Path() / "preferences.json.damaged.1"), "second damage");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(PreferenceStoreTest, TheSharedStoreIsInMemoryUntilTheProgramGivesItAFile) {
  PreferenceStore& shared = PreferenceStore::Shared();
  // Holds only if no earlier test in this process left the shared store with a file, which is why
  // the test ends by resetting it.
  ASSERT_TRUE(shared.IsInMemory());
  EXPECT_TRUE(shared.SetInt("session_count", 2));
  EXPECT_EQ(shared.GetInt("session_count"), 2);
  EXPECT_TRUE(FileNames(_temp.Path()).empty());

  std::ofstream(_folder.File("preferences.json")) << R"({"session_count": 7})";
  // Assignment changes the object in place, so references taken earlier stay valid and see the 7
  // from the file; the 2 set in memory is gone.
  shared = PreferenceStore(_folder);  // the same object, now backed by the data folder
  EXPECT_FALSE(PreferenceStore::Shared().IsInMemory());
  EXPECT_EQ(PreferenceStore::Shared().GetInt("session_count"), 7);
  EXPECT_TRUE(shared.SetInt("session_count", 8));
  EXPECT_EQ(PreferenceStore(_folder).GetInt("session_count"), 8);
  // Leaves the folder before it is removed and drops the values, so later tests find the shared
  // store as it was.
  shared = PreferenceStore();
  EXPECT_FALSE(shared.HasKey("session_count"));
}

}  // namespace
}  // namespace engine
