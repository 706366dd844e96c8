/*
 * Checks how the data folder's path is chosen and how the folder is then opened. Resolve is tested
 * mostly through a table of explicit inputs, so those cases don't depend on the machine's
 * environment; one test goes through the real process environment. The rest cover Open, which
 * creates the folder or reports failure through an empty optional, and the check on names placed
 * inside it.
 */
#include "engine/platform/DataFolder.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/engine/platform/TempFolder.h"
#include "tests/support/CaseNames.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A null variable stands for one that is unset and "" for one that is set but empty; both must
// lead to the same fallback. An empty expected path means no folder could be determined.
struct ResolveCase {
  const char* name;
  const char* overridePath;
  const char* xdgDataHome;
  const char* home;
  const char* expected;
};

class DataFolderResolve : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(DataFolderResolve, PicksTheRightFolder) {
  const ResolveCase& row = GetParam();
  fs::path resolved = DataFolder::Resolve(row.overridePath, row.xdgDataHome, row.home);
  EXPECT_EQ(resolved, fs::path(row.expected));
}

using testing_support::PrintTo;

// The order of preference is the override, then an absolute XDG value, then the home folder. The
// game's own folder name is appended to the last two but not to an override, which is used as
// given apart from normalising: /tmp/a/../mine/ becomes /tmp/mine, without the trailing slash.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataFolderResolve,
    ::testing::Values(ResolveCase{"XdgSet", "", "/x/data", "/home/ann", "/x/data/stoplight-stampede"},
                      ResolveCase{"XdgTrailingSlash", "", "/x/data/", "/home/ann", "/x/data/stoplight-stampede"},
                      ResolveCase{"XdgUnset", "", nullptr, "/home/ann", "/home/ann/.local/share/stoplight-stampede"},
                      ResolveCase{"XdgEmpty", "", "", "/home/ann", "/home/ann/.local/share/stoplight-stampede"},
                      // Relative values are invalid under the XDG rules and must be ignored.
                      ResolveCase{"XdgRelative", "", "data", "/home/ann", "/home/ann/.local/share/stoplight-stampede"},
                      ResolveCase{"OverrideWins", "/tmp/mine", "/x/data", "/home/ann", "/tmp/mine"},
                      ResolveCase{"OverrideNormalised", "/tmp/a/../mine/", nullptr, nullptr, "/tmp/mine"},
                      ResolveCase{"NoHomeAtAll", "", nullptr, nullptr, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The process-environment overload reads XDG_DATA_HOME as the game will at start.
TEST(DataFolder, ReadsXdgDataHomeFromTheEnvironment) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  // Copied before setenv runs, because changing the variable may invalidate the pointer getenv
  // returned. After that the pointer serves only to tell set from unset.
  std::string savedValue = saved ? saved : "";
  ::setenv("XDG_DATA_HOME", "/srv/xdg", 1);
  fs::path withXdg = DataFolder::Resolve();
  fs::path withOverride = DataFolder::Resolve("/opt/elsewhere");
  // The environment is restored before the expectations, so later tests in this process see the
  // original value.
  if (saved)
    ::setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(withXdg, fs::path("/srv/xdg/stoplight-stampede"));
  EXPECT_EQ(withOverride, fs::path("/opt/elsewhere"));
}

TEST(DataFolder, RelativeOverrideIsMadeAbsolute) {
  fs::path resolved = DataFolder::Resolve("some/dir", nullptr, "/home/ann");
  EXPECT_TRUE(resolved.is_absolute());
  // A relative override is resolved against the working directory, not against the home folder
  // passed in.
  EXPECT_EQ(resolved, (fs::current_path() / "some/dir").lexically_normal());
}

TEST(DataFolder, OpenCreatesMissingFolders) {
  test::TempFolder temp;
  fs::path wanted = temp.Path() / "deep" / "er" / "data";
  std::optional<DataFolder> folder = DataFolder::Open(wanted);
  // An assertion rather than an expectation, since the lines below dereference the optional.
  ASSERT_TRUE(folder.has_value());
  EXPECT_TRUE(fs::is_directory(wanted));
  EXPECT_EQ(folder->Path(), wanted);
  EXPECT_EQ(folder->File("prefs.json"), wanted / "prefs.json");
  EXPECT_EQ(folder->File("logs/run.log"), wanted / "logs" / "run.log");
}

TEST(DataFolder, OpenFailsWhenThePathIsAFile) {
  test::TempFolder temp;
  fs::path file = temp.Path() / "occupied";
  // The temporary stream is closed at the end of this statement, so the file exists before Open is
  // tried.
  std::ofstream(file) << "x";
  EXPECT_FALSE(DataFolder::Open(file).has_value());
}

TEST(DataFolder, NamesThatLeaveTheFolderAreUnsafe) {
  EXPECT_TRUE(DataFolder::IsSafeRelativeName("a.json"));
  EXPECT_TRUE(DataFolder::IsSafeRelativeName("sub/a.json"));
  EXPECT_FALSE(DataFolder::IsSafeRelativeName(""));
  EXPECT_FALSE(DataFolder::IsSafeRelativeName("/etc/passwd"));
  EXPECT_FALSE(DataFolder::IsSafeRelativeName("../a.json"));
  // Starting with a real subfolder is no excuse: sub/.. returns to the folder itself and the
  // second .. climbs out of it.
  EXPECT_FALSE(DataFolder::IsSafeRelativeName("sub/../../a.json"));
}

}  // namespace
}  // namespace engine
