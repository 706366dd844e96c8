/*
 * Checks the save manager over its real XML back end, mostly by comparing the exact bytes on disk.
 * Setters change values in memory, and a pause, a quit or Save writes them out. A restart is
 * played by letting one manager go and building another over the same folder, which can know only
 * what the file holds. Getters take a default, which answers for absent or unreadable values
 * without being stored. The last tests repeat number writing and reading under locales that use a
 * decimal comma.
 */
#include "game/save/SaveManager.h"

#include <clocale>
#include <locale>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "game/save/XmlSaveImplementation.h"
#include "tests/game/save/SaveTestSupport.h"

namespace fs = std::filesystem;
using save_test::LogCapture;
using save_test::ReadBytes;
using save_test::TempFolder;
using save_test::WriteBytes;

namespace {

class SaveManagerTest : public ::testing::Test {
 protected:
  // Must match the file name that XmlSaveImplementation uses, since the tests write and read that
  // file behind the manager's back.
  fs::path File() const { return folder.Path() / "GameSettingsSave.xml"; }

  // A manager as the game creates it: over the XML file of the data folder, loaded once.
  std::unique_ptr<SaveManager> Start() {
    return std::make_unique<SaveManager>(std::make_unique<XmlSaveImplementation>(folder.Path()));
  }

  // The framework builds a new fixture for each test, so no test sees another's save file.
  TempFolder folder;
};

TEST_F(SaveManagerTest, FreshInstallationReadsDefaultsAndWritesNothing) {
  auto save = Start();
  EXPECT_EQ(save->GetInt(SaveKey::LevelNumber, 1), 1);
  EXPECT_EQ(save->GetInt(SaveKey::CoinValue, 0), 0);
  EXPECT_TRUE(save->GetBool(SaveKey::SoundState, true));
  EXPECT_TRUE(save->GetBool(SaveKey::VibrationState, true));
  EXPECT_EQ(save->GetInt(SaveKey::FirstStart, 0), 0);
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_FALSE(save->saver->HasKey("LevelNumber")) << "a getter never stores its default";
}

TEST_F(SaveManagerTest, CoinsLiveInMemoryUntilThePause) {
  WriteBytes(File(), "<SaveData>\n  <CoinValue>10</CoinValue>\n</SaveData>\n");
  auto save = Start();
  ASSERT_EQ(save->GetInt(SaveKey::CoinValue, 0), 10);

  save->SetInt(SaveKey::CoinValue, 25);
  EXPECT_EQ(save->GetInt(SaveKey::CoinValue, 0), 25);
  // The file still says 10 while the getter already answers 25, because setting a value touches
  // memory only.
  EXPECT_EQ(ReadBytes(File()), "<SaveData>\n  <CoinValue>10</CoinValue>\n</SaveData>\n");

  save->OnApplicationPause(true);
  EXPECT_EQ(ReadBytes(File()), "<SaveData>\n  <CoinValue>25</CoinValue>\n</SaveData>\n");
}

TEST_F(SaveManagerTest, SoundOffIsStoredAsFalseAndSurvivesARestart) {
  {
    auto save = Start();
    save->SetBool(SaveKey::SoundState, false);
    save->SetBool(SaveKey::VibrationState, true);
    // Booleans are kept as the words True and False, and this spelling is what ends up in the
    // file.
    EXPECT_EQ(save->saver->GetString("SoundState"), "False");
    EXPECT_EQ(save->saver->GetString("VibrationState"), "True");
    save->OnApplicationPause(true);
  }
  auto restarted = Start();
  // Each default is the opposite of the stored value, so a value lost in the restart would show.
  EXPECT_FALSE(restarted->GetBool(SaveKey::SoundState, true));
  EXPECT_TRUE(restarted->GetBool(SaveKey::VibrationState, false));
}

TEST_F(SaveManagerTest, AbsentKeyReadIsNotWritten) {
  auto save = Start();
  save->SetInt(SaveKey::CoinValue, 3);
  EXPECT_EQ(save->GetInt(SaveKey::LevelNumber, 1), 1);
  EXPECT_EQ(save->GetString(SaveKey::PlayerSkinIndex, "x"), "x");
  save->OnApplicationQuit();
  // Only the key that was set appears; the two keys that were merely read leave no trace in the
  // file.
  EXPECT_EQ(ReadBytes(File()), "<SaveData>\n  <CoinValue>3</CoinValue>\n</SaveData>\n");
}

TEST_F(SaveManagerTest, PauseAndQuitWriteResumeDoesNot) {
  auto save = Start();
  save->SetInt(SaveKey::LevelNumber, 2);
  // The argument false means resume. LevelNumber is waiting to be written at this point, yet no
  // file may appear.
  save->OnApplicationPause(false);
  EXPECT_FALSE(fs::exists(File()));

  save->OnApplicationPause(true);
  const std::string paused = ReadBytes(File());
  EXPECT_EQ(paused, "<SaveData>\n  <LevelNumber>2</LevelNumber>\n</SaveData>\n");

  // A new value is needed here. With nothing changed, a write on resume would give the same bytes
  // and go unnoticed.
  save->SetInt(SaveKey::LevelNumber, 3);
  save->OnApplicationPause(false);
  EXPECT_EQ(ReadBytes(File()), paused);

  save->OnApplicationQuit();
  EXPECT_EQ(ReadBytes(File()), "<SaveData>\n  <LevelNumber>3</LevelNumber>\n</SaveData>\n");
}

TEST_F(SaveManagerTest, SettersWriteTheirTextsAndGettersReadThemBackAfterARestart) {
  {
    auto save = Start();
    // The keys serve only as slots for the different types, whatever their names suggest. The
    // values probe the edges: a negative number, one beyond 32 bits, a fraction, a large exponent,
    // and text with outer spaces and markup characters.
    save->SetInt(SaveKey::PlayerUpgradeCapacityIndex, -5);
    save->SetInt64(SaveKey::PlayerSkinIndex, -9000000000LL);
    save->SetFloat(SaveKey::PlayerSpeedMultiplier, 0.1f);
    save->SetDouble(SaveKey::CutterSizeMultiplier, 1e21);
    save->SetString(SaveKey::PlayerUpgradeSizeCutter, " big <one> ");
    const ISaveImplementation& saver = *save->saver;
    EXPECT_EQ(saver.GetString("PlayerUpgradeCapacityIndex"), "-5");
    EXPECT_EQ(saver.GetString("PlayerSkinIndex"), "-9000000000");
    // The float is written in its short form, not as the longer digits it would show when widened
    // to double.
    EXPECT_EQ(saver.GetString("PlayerSpeedMultiplier"), "0.1");
    EXPECT_EQ(saver.GetString("CutterSizeMultiplier"), "1e+21");
    save->OnApplicationQuit();
  }
  auto save = Start();
  EXPECT_EQ(save->GetInt(SaveKey::PlayerUpgradeCapacityIndex, 1), -5);
  EXPECT_EQ(save->GetInt64(SaveKey::PlayerSkinIndex, 0), -9000000000LL);
  // Exact equality is meant: the short text must read back to the same float.
  EXPECT_EQ(save->GetFloat(SaveKey::PlayerSpeedMultiplier, 1.0f), 0.1f);
  EXPECT_EQ(save->GetDouble(SaveKey::CutterSizeMultiplier, 1.0), 1e21);
  EXPECT_EQ(save->GetString(SaveKey::PlayerUpgradeSizeCutter, ""), " big <one> ");
  // This key was never set, so the default comes back, negative sign included.
  EXPECT_EQ(save->GetInt64(SaveKey::PlayerUpgradeSpeedIndex, -7), -7);
}

TEST_F(SaveManagerTest, TextThatDoesNotConvertIsLoggedAnsweredWithTheDefaultAndKept) {
  const std::string file =
      "<SaveData>\n"
      "  <CoinValue>lots</CoinValue>\n"
      "  <LevelNumber>99999999999</LevelNumber>\n"
      "  <SoundState>maybe</SoundState>\n"
      "</SaveData>\n";
  WriteBytes(File(), file);
  auto save = Start();
  // Capturing starts after the load, so the messages checked below come from the getters.
  LogCapture log;

  EXPECT_EQ(save->GetInt(SaveKey::CoinValue, 0), 0);
  EXPECT_NE(log.Text().find("[error]"), std::string::npos);
  EXPECT_NE(log.Text().find("CoinValue"), std::string::npos) << log.Text();
  EXPECT_NE(log.Text().find("lots"), std::string::npos) << log.Text();

  // 99999999999 lies above 2147483647, the 32-bit maximum, so GetInt clamps it while GetInt64
  // reads the same text in full.
  EXPECT_EQ(save->GetInt(SaveKey::LevelNumber, 1), INT32_MAX) << "a counter beyond 32 bits saturates";
  EXPECT_EQ(save->GetInt64(SaveKey::LevelNumber, 1), 99999999999LL);
  // Asking with both defaults shows that "maybe" yields the caller's default and not a fixed
  // answer.
  EXPECT_TRUE(save->GetBool(SaveKey::SoundState, true));
  EXPECT_FALSE(save->GetBool(SaveKey::SoundState, false));

  save->OnApplicationQuit();
  // Even after the failed reads the file is the same byte for byte, so a bad text is neither
  // dropped nor replaced by a default.
  EXPECT_EQ(ReadBytes(File()), file);
}

TEST_F(SaveManagerTest, FreeTextBoolKeysMeetTheTypedOnes) {
  auto save = Start();
  // The text key and the enum key lead to the same entry, and each pair below sets through one
  // form and reads through the other.
  save->SetBool("SoundState", false);
  EXPECT_FALSE(save->GetBool(SaveKey::SoundState, true));
  save->SetBool(SaveKey::VibrationState, false);
  EXPECT_FALSE(save->GetBool("VibrationState", true));
  EXPECT_TRUE(save->GetBool("TutorialSeen", true));
  EXPECT_FALSE(save->saver->HasKey("TutorialSeen"));
}

TEST_F(SaveManagerTest, PassThroughsReachTheBackEnd) {
  auto save = Start();
  save->SetInt(SaveKey::CoinValue, 8);
  save->Save();
  ASSERT_TRUE(fs::exists(File()));

  save->DeleteSave();
  EXPECT_FALSE(fs::exists(File()));
  // DeleteSave removes the file but not the values in memory, so saving again brings the coins
  // back.
  save->Save();
  EXPECT_EQ(ReadBytes(File()), "<SaveData>\n  <CoinValue>8</CoinValue>\n</SaveData>\n");

  // The reverse case: memory is emptied while the file stays, so the default answers until Load
  // reads the 8 again.
  save->ClearHashTable();
  EXPECT_EQ(save->GetInt(SaveKey::CoinValue, 0), 0);
  save->Load();
  EXPECT_EQ(save->GetInt(SaveKey::CoinValue, 0), 8);
}

TEST_F(SaveManagerTest, DamagedFileStartsFromDefaultsAndTheNextPauseWritesAFreshOne) {
  WriteBytes(File(), "<SaveData>\n  <CoinValue>13");
  std::unique_ptr<SaveManager> save;
  {
    // The capture has to be in place before Start, because the file is read, and the damage
    // logged, while the manager is being built.
    LogCapture log;
    save = Start();
    EXPECT_NE(log.Text().find("[error]"), std::string::npos);
  }
  EXPECT_EQ(save->GetInt(SaveKey::CoinValue, 0), 0);
  save->SetInt(SaveKey::LevelNumber, 1);
  save->OnApplicationPause(true);
  EXPECT_EQ(ReadBytes(File()), "<SaveData>\n  <LevelNumber>1</LevelNumber>\n</SaveData>\n");
  // The unreadable bytes are moved aside unchanged under a second name, so the fresh save does not
  // destroy them.
  EXPECT_EQ(ReadBytes(folder.Path() / "GameSettingsSave.xml.corrupt"), "<SaveData>\n  <CoinValue>13");
}

// --- Locales -----------------------------------------------------------------------

// Sets the C++ global locale (and, for a named one, the C locale) for the test's
// lifetime.
class GlobalLocale {
 public:
  // The C locale's name is copied before the C++ locale changes, because members initialize in
  // declaration order and setting a named global locale changes the C locale too. Passing nullptr
  // to setlocale only asks for the name.
  explicit GlobalLocale(const std::locale& locale)
      : _previousC(std::setlocale(LC_ALL, nullptr)), _previousCpp(std::locale::global(locale)) {}
  ~GlobalLocale() {
    std::locale::global(_previousCpp);
    // Restored last, since putting back a named C++ locale sets the C locale as well and would
    // overwrite it.
    std::setlocale(LC_ALL, _previousC.c_str());
  }

 private:
  // Has to stay declared before _previousCpp, whose initializer switches the locale.
  std::string _previousC;
  std::locale _previousCpp;
};

// Writes and reads fractional numbers and a large integer under the current locale.
void ExpectDotsAndPlainDigits(const fs::path& folder) {
  {
    SaveManager save(std::make_unique<XmlSaveImplementation>(folder));
    save.SetDouble(SaveKey::CutterSizeMultiplier, 1.5);
    save.SetFloat(SaveKey::PlayerSpeedMultiplier, 2.25f);
    save.SetInt(SaveKey::CoinValue, 1234567);
    // Quitting writes the file, and the end of the block drops the manager, so the reads further
    // down depend on the text alone.
    save.OnApplicationQuit();
  }
  const std::string bytes = ReadBytes(folder / "GameSettingsSave.xml");
  EXPECT_NE(bytes.find("<CutterSizeMultiplier>1.5</CutterSizeMultiplier>"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("<PlayerSpeedMultiplier>2.25</PlayerSpeedMultiplier>"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("<CoinValue>1234567</CoinValue>"), std::string::npos) << bytes;

  SaveManager save(std::make_unique<XmlSaveImplementation>(folder));
  EXPECT_EQ(save.GetDouble(SaveKey::CutterSizeMultiplier, 0.0), 1.5);
  EXPECT_EQ(save.GetFloat(SaveKey::PlayerSpeedMultiplier, 0.0f), 2.25f);
  EXPECT_EQ(save.GetInt(SaveKey::CoinValue, 0), 1234567);
  // Goes straight to the back end, as no setter would write a comma. The getter must answer -1,
  // not 1.5 and not the 1 before the comma.
  save.saver->SetValue("CutterSizeMultiplier", "1,5");
  EXPECT_EQ(save.GetDouble(SaveKey::CutterSizeMultiplier, -1.0), -1.0) << "a comma is never a decimal mark";
}

TEST_F(SaveManagerTest, NumbersUseADotUnderADecimalCommaLocale) {
  // Systems spell locale names differently, so several are tried. The first one installed is
  // tested, and the return then ends the loop.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
    std::locale locale;
    try {
      // The constructor throws when the name is not installed, and the loop moves on to the next.
      locale = std::locale(name);
    } catch (const std::runtime_error&) {
      continue;
    }
    GlobalLocale scope(locale);  // a named global locale sets the C locale as well
    // Confirms that the C locale really uses a comma; without that the checks below would pass
    // trivially.
    ASSERT_EQ(std::localeconv()->decimal_point[0], ',');
    ExpectDotsAndPlainDigits(folder.Path());
    return;
  }
  GTEST_SKIP() << "no locale with a decimal comma (de_DE.UTF-8, fr_FR.UTF-8) is installed; see `locale -a`";
}

// Runs everywhere: a C++ locale whose numbers use a comma and group thousands, which
// would show through any conversion made with streams.
TEST_F(SaveManagerTest, NumbersUseADotUnderACommaPunctuationFacet) {
  // Under this facet a stream would print 1.5 as 1,5 and 1234567 as 1.234.567, so both kinds of
  // mistake become visible.
  struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  // The locale takes ownership of the facet and deletes it. The combined locale has no name, so
  // the C locale stays as it was and only C++ formatting is affected.
  GlobalLocale scope(std::locale(std::locale::classic(), new CommaPunct));
  ExpectDotsAndPlainDigits(folder.Path());
}

}  // namespace
