/*
 * Checks a save back-end that keeps text values under string keys in memory and writes them to one
 * XML file in a given folder. The file tests drive a real file in a temporary folder: they fill
 * the table, save, compare the bytes on disk, or plant bytes and load them, then look at the
 * table, the log and what is left in the folder. The typed-read tests stay in memory: they store a
 * text under one key and ask for a number or a bool, expecting either the value or a
 * SaveFormatError that names the key and the text. Nothing reaches the disk until Save is called,
 * and nothing is read until Load is called.
 */
#include "game/save/XmlSaveImplementation.h"

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/save/SaveTestSupport.h"

namespace fs = std::filesystem;
using save_test::FileSizeLimit;
using save_test::LogCapture;
using save_test::ReadBytes;
using save_test::TempFolder;
using save_test::WriteBytes;

namespace {

// GoogleTest builds a new fixture for each test, so no test sees files that another one left.
class XmlSaveImplementationTest : public ::testing::Test {
 protected:
  fs::path File() const { return folder.Path() / "GameSettingsSave.xml"; }
  // Name of the first copy kept after damage; later copies get .1, .2 and so on appended while
  // this name is taken.
  fs::path Corrupt() const { return folder.Path() / "GameSettingsSave.xml.corrupt"; }

  // A back-end that has read `bytes` from its file.
  XmlSaveImplementation LoadedFrom(const std::string& bytes) {
    // A failed ASSERT inside WriteBytes returns from WriteBytes alone, so after a write error the
    // load below still runs.
    WriteBytes(File(), bytes);
    XmlSaveImplementation save(folder.Path());
    save.Load();
    // Returned by value, so the back-end must stay movable or copyable.
    return save;
  }

  TempFolder folder;
};

// Pins the exact layout: two spaces of indent, entries in the order in which they were first set
// (not alphabetical), and a newline at the end. The constructor gets a folder two levels deep that
// does not exist, so saving has to create it.
TEST_F(XmlSaveImplementationTest, WritesTheExampleFileByteForByte) {
  // The data folder does not exist yet on a fresh installation.
  XmlSaveImplementation save(folder.Path() / "data" / "stoplight-stampede");
  save.SetValue("FirstStart", "1");
  save.SetValue("LevelNumber", "4");
  save.SetValue("CoinValue", "130");
  save.SetValue("SoundState", "True");
  save.SetValue("VibrationState", "False");
  save.Save();

  EXPECT_EQ(ReadBytes(save.SaveFilePath()),
            "<SaveData>\n"
            "  <FirstStart>1</FirstStart>\n"
            "  <LevelNumber>4</LevelNumber>\n"
            "  <CoinValue>130</CoinValue>\n"
            "  <SoundState>True</SoundState>\n"
            "  <VibrationState>False</VibrationState>\n"
            "</SaveData>\n");
  EXPECT_EQ(save.SaveFilePath(), folder.Path() / "data" / "stoplight-stampede" / "GameSettingsSave.xml");
  // Only the save itself is left behind: the temporary file was renamed over it.
  EXPECT_EQ(std::distance(fs::directory_iterator(save.SaveFilePath().parent_path()), fs::directory_iterator()), 1);
}

TEST_F(XmlSaveImplementationTest, EmptyTableWritesAnEmptyRoot) {
  XmlSaveImplementation save(folder.Path());
  save.Save();
  // With no entries the root is written self-closed, not as an opening and a closing tag.
  EXPECT_EQ(ReadBytes(File()), "<SaveData />\n");
}

TEST_F(XmlSaveImplementationTest, MissingFileLeavesTheTableAsItWas) {
  XmlSaveImplementation save(folder.Path() / "absent");
  // Set before the load, so the test can tell "left alone" from "cleared" when there is no file.
  save.SetValue("LevelNumber", "3");
  save.Load();
  EXPECT_TRUE(save.HasKey("LevelNumber"));
  EXPECT_FALSE(save.HasKey("CoinValue"));
  EXPECT_FALSE(fs::exists(folder.Path() / "absent")) << "reading must not create the folder";
}

// LevelNumber stands in the file twice, first as 2 and then as 7. The later text wins, but the key
// keeps the place of its first appearance, which is why LevelNumber comes before CoinValue in the
// file written back.
TEST_F(XmlSaveImplementationTest, ReaderTakesAnyRootAnyWhiteSpaceLaterDuplicatesAndUnknownKeys) {
  XmlSaveImplementation save = LoadedFrom(
      "\r\n<Progress>\t<LevelNumber>2</LevelNumber><CoinValue> 5 </CoinValue>\r\n"
      "     <HatColour>teal</HatColour>\n\n<LevelNumber>7</LevelNumber>\n</Progress>  \n");
  EXPECT_EQ(save.GetInt("LevelNumber"), 7);
  // Loading does not trim. The typed read does, so the same entry gives " 5 " as a string and 5 as
  // an int.
  EXPECT_EQ(save.GetString("CoinValue"), " 5 ") << "the text is kept as written";
  EXPECT_EQ(save.GetInt("CoinValue"), 5);
  EXPECT_EQ(save.GetString("HatColour"), "teal");

  // Written back under the usual root, unknown key included, each key once.
  save.Save();
  EXPECT_EQ(ReadBytes(File()),
            "<SaveData>\n"
            "  <LevelNumber>7</LevelNumber>\n"
            "  <CoinValue> 5 </CoinValue>\n"
            "  <HatColour>teal</HatColour>\n"
            "</SaveData>\n");
}

TEST_F(XmlSaveImplementationTest, LoadKeepsEntriesTheFileDoesNotName) {
  // Load merges into the table: CoinValue goes from 1 to the file's 9, while LevelNumber, which
  // the file lacks, stays 3.
  WriteBytes(File(), "<SaveData><CoinValue>9</CoinValue></SaveData>");
  XmlSaveImplementation save(folder.Path());
  save.SetValue("LevelNumber", "3");
  save.SetValue("CoinValue", "1");
  save.Load();
  EXPECT_EQ(save.GetString("LevelNumber"), "3");
  EXPECT_EQ(save.GetString("CoinValue"), "9");
}

TEST_F(XmlSaveImplementationTest, RootWithoutChildrenGivesAnEmptyTable) {
  // A root that holds just white space or a comment is valid and empty. It must not be taken for
  // damage, and neither must leave an entry behind.
  for (const std::string bytes : {"<SaveData />", "<SaveData>\n</SaveData>\n", "<SaveData><!-- none --></SaveData>"}) {
    SCOPED_TRACE(bytes);
    XmlSaveImplementation save = LoadedFrom(bytes);
    save.Save();
    EXPECT_EQ(ReadBytes(File()), "<SaveData />\n");
  }
}

TEST_F(XmlSaveImplementationTest, AcceptsValidXmlItDoesNotWriteItself) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // In the last two cases the value is put together from pieces: "1" from the CDATA section and
  // "2" after the comment join to "12", and so do the texts of the nested elements a and b.
  const std::vector<Case> cases = {
      {"byte-order mark", "\xEF\xBB\xBF<SaveData><CoinValue>12</CoinValue></SaveData>"},
      {"declaration",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SaveData>\n  <CoinValue>12</CoinValue>\n</SaveData>"},
      {"CDATA and comment", "<SaveData><CoinValue><![CDATA[1]]><!-- x -->2</CoinValue></SaveData>"},
      {"nested text", "<SaveData><CoinValue><a>1</a><b>2</b></CoinValue></SaveData>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XmlSaveImplementation save = LoadedFrom(c.bytes);
    ASSERT_TRUE(save.HasKey("CoinValue"));
    EXPECT_EQ(save.GetInt("CoinValue"), 12);
    save.Save();
    // The input's form is not preserved: the mark, the declaration, the comment and the nesting
    // are gone after one save, and the four cases end in the same bytes.
    EXPECT_EQ(ReadBytes(File()), "<SaveData>\n  <CoinValue>12</CoinValue>\n</SaveData>\n");
  }
}

TEST_F(XmlSaveImplementationTest, DamagedFileIsKeptAsideAndReplacedByTheNextSave) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The binary case passes its length of 6 because the text contains zero bytes; built from the
  // bare literal, the string would end at the first one and be empty.
  const std::vector<Case> cases = {
      {"empty", ""},
      {"white space only", " \n\t\n"},
      {"truncated", "<SaveData>\n  <LevelNumber>4</LevelNumber>\n  <CoinValue>13"},
      {"cut inside a tag", "<SaveData>\n  <LevelNumber>4</Lev"},
      {"not XML", "LevelNumber=4\nCoinValue=130\n"},
      {"binary", std::string("\x00\x01\xFF\xFE\x00\x7F", 6)},
      {"mismatched tags", "<SaveData><CoinValue>1</LevelNumber></SaveData>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The copy of the previous case has to go first, or this case's bytes would land in a numbered
    // copy and the checks below would read the old one.
    fs::remove(Corrupt());
    // Must exist before the load, since the error is logged during it. A new capture for each case
    // starts with empty text.
    LogCapture log;
    XmlSaveImplementation save = LoadedFrom(c.bytes);

    // Two of the cases hold a complete LevelNumber element before the damage. It must not reach
    // the table either: a file is taken whole or not at all.
    EXPECT_FALSE(save.HasKey("LevelNumber"));
    EXPECT_FALSE(save.HasKey("CoinValue"));
    EXPECT_NE(log.Text().find("[error]"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("GameSettingsSave.xml"), std::string::npos) << log.Text();
    ASSERT_TRUE(fs::exists(Corrupt()));
    EXPECT_EQ(ReadBytes(Corrupt()), c.bytes) << "the damaged bytes are kept as they were";
    // The damaged file is moved, not copied, so its old name is free for the next save.
    EXPECT_FALSE(fs::exists(File()));

    save.SetValue("LevelNumber", "1");
    save.Save();
    EXPECT_EQ(ReadBytes(File()), "<SaveData>\n  <LevelNumber>1</LevelNumber>\n</SaveData>\n");
  }
}

// Every damage keeps its own numbered copy; a folder or a pipe in the file's place is
// moved aside too (read without blocking), so the next start finds the way clear.
TEST_F(XmlSaveImplementationTest, EachDamageIsKeptInANumberedCopyWhateverIsInTheFilesPlace) {
  // Each call plants a file and loads it, which moves it aside. The returned back-ends are not
  // needed; the copies on disk are what counts.
  LoadedFrom("first damage");
  LoadedFrom("second damage");
  // Creates a folder under the save file's own name, with a subfolder inside to show later that
  // the contents moved along with it.
  fs::create_directories(File() / "inside");
  {
    // LoadedFrom cannot be used here or for the pipe, because it would first try to write a
    // regular file at that path.
    XmlSaveImplementation save(folder.Path());
    save.Load();
  }
  // Opening a pipe for reading normally waits for a writer, and none exists here, so a plain
  // blocking open in Load would hang the test.
  ASSERT_EQ(::mkfifo(File().c_str(), 0644), 0);
  {
    XmlSaveImplementation save(folder.Path());
    save.Load();
  }

  EXPECT_EQ(ReadBytes(Corrupt()), "first damage");
  EXPECT_EQ(ReadBytes(folder.Path() / "GameSettingsSave.xml.corrupt.1"), "second damage");
  EXPECT_TRUE(fs::is_directory(folder.Path() / "GameSettingsSave.xml.corrupt.2" / "inside"));
  EXPECT_TRUE(fs::is_fifo(folder.Path() / "GameSettingsSave.xml.corrupt.3"));
  // symlink_status does not follow links, so even a dangling link left at the path would fail this
  // check.
  EXPECT_FALSE(fs::exists(fs::symlink_status(File())));
  XmlSaveImplementation save(folder.Path());
  save.SetValue("LevelNumber", "2");
  EXPECT_TRUE(save.Save());
}

// The table and the file are independent: DeleteSave removes the file and keeps the entries, while
// ClearHashTable empties the table and leaves the file as last saved. A save after either call
// writes what the table holds at that moment.
TEST_F(XmlSaveImplementationTest, DeleteSaveAndClearHashTableTouchOnlyTheirOwnSide) {
  XmlSaveImplementation save(folder.Path());
  save.DeleteSave();  // no file yet: nothing happens
  save.SetValue("CoinValue", "40");
  save.Save();

  save.DeleteSave();
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_EQ(save.GetString("CoinValue"), "40");
  save.Save();
  EXPECT_EQ(ReadBytes(File()), "<SaveData>\n  <CoinValue>40</CoinValue>\n</SaveData>\n");

  save.ClearHashTable();
  EXPECT_FALSE(save.HasKey("CoinValue"));
  EXPECT_EQ(ReadBytes(File()), "<SaveData>\n  <CoinValue>40</CoinValue>\n</SaveData>\n");
  save.SetValue("LevelNumber", "2");  // the cleared table takes new keys as usual
  save.Save();
  EXPECT_EQ(ReadBytes(File()), "<SaveData>\n  <LevelNumber>2</LevelNumber>\n</SaveData>\n");
}

TEST_F(XmlSaveImplementationTest, KeysCompareExactly) {
  XmlSaveImplementation save(folder.Path());
  save.SetValue("CoinValue", "1");
  // Neither case nor a trailing space is forgiven in a key, unlike the bool and number texts,
  // which the typed reads trim.
  EXPECT_FALSE(save.HasKey("coinvalue"));
  EXPECT_FALSE(save.HasKey("CoinValue "));
  save.SetValue("CoinValue", "2");
  EXPECT_EQ(save.GetString("CoinValue"), "2");
}

TEST_F(XmlSaveImplementationTest, AnyValueTextSurvivesTheFile) {
  // Texts that a careless writer or reader would change: markup characters that need escaping,
  // values that are just spaces or empty, padding, a two-byte UTF-8 letter and a line break.
  const std::vector<std::string> values = {"<&>\"'", "two words", "  ", " padded\t", "", "caf\xC3\xA9", "a\nb"};
  XmlSaveImplementation save(folder.Path());
  for (size_t i = 0; i < values.size(); ++i) save.SetValue("Key" + std::to_string(i), values[i]);
  save.Save();

  // A second back-end starts with an empty table, so what it returns can come from nowhere but the
  // file.
  XmlSaveImplementation reread(folder.Path());
  reread.Load();
  for (size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(values[i]);
    ASSERT_TRUE(reread.HasKey("Key" + std::to_string(i)));
    EXPECT_EQ(reread.GetString("Key" + std::to_string(i)), values[i]);
  }
}

TEST_F(XmlSaveImplementationTest, KeyThatCannotBeAnElementNameIsLeftOutAndTheFileStaysReadable) {
  XmlSaveImplementation save(folder.Path());
  save.SetValue("CoinValue", "5");
  // None of these can be an XML element name: a space, a leading digit, a "<", no characters at
  // all, and a slash. Written as tags they would make the whole file unreadable, so one bad key
  // would cost the player the good ones too.
  for (const char* bad : {"two words", "1st", "a<b", "", "x/y"}) save.SetValue(bad, "True");
  // A letter outside ASCII is allowed in an element name, so this key must be written.
  save.SetValue("caf\xC3\xA9", "1");
  // Starts after the SetValue calls, so the message found below comes from Save: that is where a
  // bad key is turned away, not when it is set.
  LogCapture log;
  save.Save();
  EXPECT_NE(log.Text().find("\"two words\""), std::string::npos) << log.Text();

  XmlSaveImplementation reread(folder.Path());
  reread.Load();
  // No copy set aside means the file parsed as sound.
  EXPECT_FALSE(fs::exists(Corrupt()));
  EXPECT_EQ(reread.GetInt("CoinValue"), 5);
  EXPECT_EQ(reread.GetString("caf\xC3\xA9"), "1");
  EXPECT_FALSE(reread.HasKey("two words"));
  EXPECT_TRUE(save.HasKey("two words")) << "the entry still lives in memory";
}

// A full disk, simulated by a limit on file sizes: the write fails part-way, even for root.
TEST_F(XmlSaveImplementationTest, SaveFailingPartWayLeavesTheOldFileAndSaysSoOnce) {
  XmlSaveImplementation save(folder.Path());
  save.SetValue("CoinValue", "10");
  ASSERT_TRUE(save.Save());
  const std::string old = ReadBytes(File());
  // Makes the new file larger than the 1024-byte cap used below, so the write starts and then
  // breaks off instead of failing at the outset.
  save.SetValue("Pad", std::string(4000, 'x'));
  {
    // The cap holds for the whole process, so it lives in this block and is lifted before the
    // files are read and saved again. The captured log goes to a string and is not affected.
    FileSizeLimit limit(1024);
    LogCapture log;
    // Two failing saves in a row, but the error is logged for the first alone, so repeated
    // attempts on a full disk do not flood the log.
    EXPECT_FALSE(save.Save());
    EXPECT_FALSE(save.Save());
    EXPECT_FALSE(save.CanWrite());
    const std::string text = log.Text();
    EXPECT_NE(text.find("[error] save: progress is not saved"), std::string::npos) << text;
    // The first and the last position of "[error]" are equal just when it occurs once; the line
    // above has already shown that it occurs.
    EXPECT_EQ(text.find("[error]"), text.rfind("[error]")) << "said once:\n" << text;
  }
  EXPECT_EQ(ReadBytes(File()), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1)
      << "no temporary file left";
  // With the cap gone the same back-end recovers by itself, and CanWrite follows the result of the
  // latest save.
  EXPECT_TRUE(save.Save());
  EXPECT_TRUE(save.CanWrite());
}

// --- Typed reads -------------------------------------------------------------------

template <class T, class Get>
void ExpectReads(const std::vector<std::pair<std::string, std::optional<T>>>& rows, Get get) {
  // The constructor needs a folder, but these rows never save or load, so it stays empty.
  TempFolder folder;
  for (const auto& [text, expected] : rows) {
    SCOPED_TRACE("text \"" + text + "\"");
    XmlSaveImplementation save(folder.Path());
    save.SetValue("Value", text);
    // An empty optional marks a text that must be refused with SaveFormatError.
    if (expected) {
      EXPECT_EQ(get(save), *expected);
    } else {
      // Written out instead of using EXPECT_THROW so that the caught error can be inspected: it
      // must carry the key and the untrimmed text.
      try {
        get(save);
        ADD_FAILURE() << "no SaveFormatError";
      } catch (const SaveFormatError& error) {
        EXPECT_EQ(error.Key(), "Value");
        EXPECT_EQ(error.Text(), text);
        EXPECT_NE(std::string(error.what()).find("Value"), std::string::npos);
      }
    }
  }
}

TEST(XmlSaveConversionTest, Int32) {
  // Covers both limits and the first value beyond each: 2147483647 reads, 2147483648 is refused
  // and does not wrap around. White space around the number and one leading plus are accepted; a
  // second sign, trailing characters, separators and hex are not.
  ExpectReads<int32_t>({{"42", 42},
                        {" \t42\n", 42},
                        {"+7", 7},
                        {"-0", 0},
                        {"-2147483648", std::numeric_limits<int32_t>::min()},
                        {"2147483647", std::numeric_limits<int32_t>::max()},
                        {"2147483648", std::nullopt},
                        {"-2147483649", std::nullopt},
                        {"99999999999", std::nullopt},
                        {"abc", std::nullopt},
                        {"", std::nullopt},
                        {"  ", std::nullopt},
                        {"+", std::nullopt},
                        {"+-1", std::nullopt},
                        {"--1", std::nullopt},
                        {"12abc", std::nullopt},
                        {"1 2", std::nullopt},
                        {"1.5", std::nullopt},
                        {"1,000", std::nullopt},
                        {"0x10", std::nullopt}},
                       [](const XmlSaveImplementation& s) { return s.GetInt("Value"); });
}

TEST(XmlSaveConversionTest, Int64) {
  // The first row is one more than the largest int32, the same text that GetInt refuses above.
  ExpectReads<int64_t>({{"2147483648", 2147483648LL},
                        {" -9223372036854775808 ", std::numeric_limits<int64_t>::min()},
                        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
                        {"9223372036854775808", std::nullopt},
                        {"12e3", std::nullopt},
                        {"coins", std::nullopt}},
                       [](const XmlSaveImplementation& s) { return s.GetInt64("Value"); });
}

TEST(XmlSaveConversionTest, Bool) {
  // Upper and lower case are ignored and white space around the word is trimmed, but digits, other
  // words and longer ones such as "Truee" are refused.
  ExpectReads<bool>({{"True", true},
                     {"False", false},
                     {"true", true},
                     {"FALSE", false},
                     {" tRuE\n", true},
                     {"1", std::nullopt},
                     {"yes", std::nullopt},
                     {"Truee", std::nullopt},
                     {"", std::nullopt}},
                    [](const XmlSaveImplementation& s) { return s.GetBool("Value"); });
}

TEST(XmlSaveConversionTest, Double) {
  // 1e308 is still within the range of a double and 1e400 is not. Overflow is an error here, not a
  // silent infinity, and the decimal sign is the point alone.
  ExpectReads<double>({{"1.5", 1.5},
                       {" -2.5e3 ", -2500.0},
                       {"+0.25", 0.25},
                       {"7", 7.0},
                       {".5", 0.5},
                       {"1e308", 1e308},
                       {"1e400", std::nullopt},
                       {"-1e400", std::nullopt},
                       {"1,5", std::nullopt},
                       {"1.5.2", std::nullopt},
                       {"abc", std::nullopt},
                       {"", std::nullopt}},
                      [](const XmlSaveImplementation& s) { return s.GetDouble("Value"); });
}

TEST(XmlSaveConversionTest, Float) {
  // The largest float is about 3.4028e38, so 3.4e38 reads and 3.5e38 is refused although a double
  // could hold it: the range is judged for the type asked for.
  ExpectReads<float>({{"0.1", 0.1f},
                      {"3.4e38", 3.4e38f},
                      {"-1e-3", -1e-3f},
                      {"3.5e38", std::nullopt},
                      {"1e39", std::nullopt},
                      {"0,1", std::nullopt}},
                     [](const XmlSaveImplementation& s) { return s.GetFloat("Value"); });
}

TEST(XmlSaveConversionTest, InfinityAndNotANumberReadBack) {
  // What std::to_chars writes for them must read back.
  TempFolder folder;
  XmlSaveImplementation save(folder.Path());
  save.SetValue("Value", "inf");
  EXPECT_EQ(save.GetDouble("Value"), std::numeric_limits<double>::infinity());
  save.SetValue("Value", "-inf");
  EXPECT_EQ(save.GetFloat("Value"), -std::numeric_limits<float>::infinity());
  save.SetValue("Value", "nan");
  // NaN is not equal to itself, so EXPECT_EQ could not be used here.
  EXPECT_TRUE(std::isnan(save.GetDouble("Value")));
}

}  // namespace
