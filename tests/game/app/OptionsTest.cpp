// The option table: what parses, what is refused, and the manual page made from it.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "game/app/Options.h"

namespace {

// Tests the option table from three sides: the values ParseOptions stores, the command lines it
// refuses, and the help and manual text made from the same table. Parse builds an argv as main
// would get it, with a program name in front; the pointers refer to the strings in `args`, which
// is taken by value and so outlives the call. An empty result means the program goes on, a value
// is the exit code to leave with.
std::optional<int> Parse(std::vector<std::string> args, Options& o) {
  args.insert(args.begin(), "stampede");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return ParseOptions(static_cast<int>(argv.size()), argv.data(), o);
}

// Reads the names from a fresh CLI::App, so a new option is covered without editing the tests.
// CLI11's own help option is among them.
std::vector<std::string> OptionNames() {
  Options o;
  CLI::App app;
  AddOptions(app, o);
  std::vector<std::string> names;
  for (const CLI::Option* opt : app.get_options()) names.push_back(opt->get_name());
  return names;
}

TEST(Options, ParsesTheFieldsTheProgramReads) {
  Options o;
  testing::internal::CaptureStdout();
  auto code = Parse({"--headless", "--autoplay", "win", "--seed", "7", "--level", "3", "--levels", "2", "--data-dir",
                     "d", "--frames", "100", "--nosound"},
                    o);
  testing::internal::GetCapturedStdout();
  // Tests for no exit code at all; a returned 0 would fail here.
  EXPECT_FALSE(code);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.autoplay, "win");
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.level, 3);
  EXPECT_EQ(o.levels, 2);
  EXPECT_EQ(o.dataDir, "d");
  EXPECT_EQ(o.frames, 100);
  EXPECT_TRUE(o.noSound);
  EXPECT_FALSE(o.fullscreen);
  EXPECT_EQ(o.skill, 0.5f) << "the human bot's default skill";
  // Parses into the same object, so "human" has to replace the "win" left by the first call.
  ASSERT_FALSE(Parse({"--autoplay", "human", "--skill", "0.8"}, o));
  EXPECT_EQ(o.autoplay, "human");
  EXPECT_FLOAT_EQ(o.skill, 0.8f);
}

TEST(Options, RefusesValuesOutsideTheirRange) {
  // The first row spells out its type so that the list's element type can be deduced; the bare
  // braces after it follow.
  for (std::vector<std::string> bad : {std::vector<std::string>{"--level", "0"},
                                       {"--autoplay", "fly"},
                                       {"--levels", "-1"},
                                       {"--seed", "many"},
                                       {"--skill", "1.5"},
                                       {"--no-such-option"}}) {
    Options o;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    auto code = Parse(bad, o);
    // Both captures end before ASSERT_TRUE, which leaves the test on failure and would otherwise
    // leave the streams captured.
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(code) << bad[0];
    EXPECT_NE(*code, 0) << bad[0];
  }
}

TEST(Options, HelpAndManualListEveryOptionOfTheTable) {
  Options o;
  testing::internal::CaptureStdout();
  auto code = Parse({"--help"}, o);
  const std::string help = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 0);
  std::string man = ManPage();
  // roff writes a hyphen as \-; read it back as the reader sees it.
  man = std::regex_replace(man, std::regex(R"(\\-)"), "-");
  const std::vector<std::string> names = OptionNames();
  // Keeps the loop below from passing on an empty list.
  ASSERT_GE(names.size(), 15u);
  for (const std::string& name : names) {
    EXPECT_NE(help.find(name), std::string::npos) << name;
    // The newline or the space and quote after the name end the match, so "--level" is not
    // satisfied by the entry for "--levels".
    EXPECT_TRUE(man.find(".B " + name + "\n") != std::string::npos ||
                man.find(".BI " + name + " \"") != std::string::npos)
        << name;
  }
  EXPECT_NE(help.find("coins and the first-start flag are written"), std::string::npos);
}

TEST(Options, ManualIsWellFormedRoff) {
  const std::string man = ManPage();
  // rfind with position 0 tries only the start of the text, so the title must come first.
  EXPECT_EQ(man.rfind(".TH STAMPEDE 6 ", 0), 0u);
  std::set<std::string> sections;
  const std::set<std::string> requests = {"TH", "SH", "TP", "B", "BI", "I", "PP"};
  std::istringstream lines(man);
  std::string line;
  while (std::getline(lines, line)) {
    // A line starting with a dot or quote is a request; any other would be text taken as one.
    if (line.empty() || (line[0] != '.' && line[0] != '\'')) continue;
    // For ".SH NAME" the space is at 3, which gives the two letters "SH"; without a space, as in
    // ".PP", the rest of the line is taken.
    const std::string request = line.substr(1, line.find(' ') - 1);
    EXPECT_TRUE(requests.count(request)) << line;
    if (request == "SH") sections.insert(line.substr(4));
  }
  for (const char* s : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "FILES"})
    EXPECT_TRUE(sections.count(s)) << s;
}

}  // namespace
