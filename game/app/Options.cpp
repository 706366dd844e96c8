/*
 * Registers the command line on a CLI11 app, with each option bound to a field of Options, and
 * uses that registration twice: ParseOptions runs it over argv, while ManPage walks the app's
 * option list and prints it as roff. Checks attached to an option reject its text before it
 * reaches the field, and a field whose option is absent keeps its default. The wording of the exit
 * codes sits in a table of its own, which the manual prints after the options.
 */
#include "game/app/Options.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <sstream>

#include <CLI/CLI.hpp>

namespace {

// A whole number in [min, max], checked on the text: CLI11's own conversion turns a
// number too large for the type into the type's largest value without a word.
CLI::Validator WholeNumber(int64_t min, int64_t max) {
  // CLI11 takes an empty string from a validator as acceptance and a filled one as the error
  // message. The text comes by reference, so a validator could rewrite it; this one leaves it as
  // it was.
  return CLI::Validator(
      [min, max](std::string& text) -> std::string {
        int64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole text has to be the number: "12x" stops at the x, short of the end, and is
        // refused. Empty text, a leading plus and a value too large for 64 bits already fail
        // inside from_chars.
        if (error != std::errc() || end != text.data() + text.size() || value < min || value > max)
          return "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ", not " + text;
        return {};
      },
      "");
}

constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();
// Also the upper bound of --seed, although that field is unsigned, because WholeNumber parses into
// a signed 64-bit value.
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

constexpr const char* Summary = "Stoplight Stampede: hold to run, let go on red.";

struct ExitRow {
  int code;
  const char* meaning;
};
// ManPage prints these rows in this order. A code added to ExitCode shows up in the manual once it
// has a row here.
constexpr ExitRow ExitRows[] = {
    {0, "the run ended normally (the window closed, the bot finished, --frames ran out, --help or --version)"},
    {ExitProblems, "--validate-content found problems; each is printed on its own line"},
    {ExitContent, "the content is broken or the arguments do not fit together"},
    {ExitWrite, "the data folder, the summary or the screenshot could not be written"},
    {ExitNoWindow, "no window could be opened (try --headless)"},
    {ExitUnfinished, "a bot run did not reach its last result in time"},
};

// Escapes text for roff: backslashes, dashes (so they stay plain hyphens) and a
// leading dot or quote that would read as a request.
std::string Roff(const std::string& text) {
  // Builds a new string, so "--at-frame" comes out as "\-\-at\-frame". Callers pass text without
  // line breaks, since just its very start is guarded against being read as a request.
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  // Comes after the loop because the inserted "\&", which prints nothing, would otherwise have its
  // own backslash escaped.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

}  // namespace

// Reads a width, a lowercase x and a height with nothing around them, and returns none for other
// text. It serves both as the check of --size and as its conversion.
std::optional<WindowSize> ParseWindowSize(const std::string& text) {
  constexpr int Smallest = 64;
  constexpr int Largest = 16384;
  const char* end = text.data() + text.size();
  WindowSize size;
  auto [afterWidth, widthError] = std::from_chars(text.data(), end, size.width);
  // The end test has to stand before the dereference: for "720" the number runs up to the end and
  // there is no character left to compare.
  if (widthError != std::errc() || afterWidth == end || *afterWidth != 'x') return std::nullopt;
  auto [afterHeight, heightError] = std::from_chars(afterWidth + 1, end, size.height);
  // "720x" leaves an empty range for the height, which from_chars reports as an error;
  // "720x1280px" stops early and fails the end test.
  if (heightError != std::errc() || afterHeight != end) return std::nullopt;
  // Both limits are included, so 64x64 passes and 63x64 does not. Negative sides parse as numbers
  // and are turned away here.
  if (size.width < Smallest || size.height < Smallest || size.width > Largest || size.height > Largest)
    return std::nullopt;
  return size;
}

// The app keeps references to the fields of `o`, so `o` must live for as long as the app may
// parse.
void AddOptions(CLI::App& app, Options& o) {
  app.description(Summary);
  app.set_version_flag("--version", std::string("stampede ") + STAMPEDE_VERSION, "print the version and exit");
  app.set_help_flag("--help", "print this help and exit");
  app.add_flag("--headless", o.headless, "no window, no sound; fixed 1/60 s frames as fast as possible");
  app.add_option("--autoplay", o.autoplay, "let a bot play: win, lose, idle, random or human")
      ->check(CLI::IsMember({"win", "lose", "idle", "random", "human"}))
      ->type_name("MODE");
  app.add_option("--skill", o.skill,
                 "with --autoplay human: the player's skill, 0 (newcomer) to 1 (sharp); default 0.5")
      ->check(CLI::Range(0.0, 1.0))
      ->type_name("S");
  // Zero is the smallest value accepted, so the default of -1, no limit, comes from leaving the
  // option out.
  app.add_option("--frames", o.frames, "stop after this many frames")->check(WholeNumber(0, kInt64Max))->type_name("N");
  app.add_option("--seed", o.seed, "seed of the random source (default 1)")
      ->check(WholeNumber(0, kInt64Max))
      ->type_name("N");
  app.add_option("--level", o.level,
                 "play this level for this run; the stored level number is left alone, "
                 "while coins and the first-start flag are written as in any run")
      ->check(WholeNumber(1, kIntMax))
      ->type_name("N");
  app.add_option("--levels", o.levels, "with --autoplay: attempts to play in a row")
      ->check(WholeNumber(1, kIntMax))
      ->type_name("K");
  app.add_option("--data-dir", o.dataDir,
                 "folder for the save file and preferences (default $XDG_DATA_HOME/stoplight-stampede)")
      ->type_name("DIR");
  app.add_option("--content", o.contentDir, "folder of the authored content (default: the installed content)")
      ->type_name("DIR");
  app.add_option("--summary", o.summaryFile, "write a JSON summary of the run to this file")->type_name("FILE");
  app.add_option("--screenshot", o.screenshotFile, "write a PNG of frame --at-frame to this file and exit")
      ->type_name("FILE");
  app.add_option("--at-frame", o.atFrame, "frame of the screenshot (default 1)")
      ->check(WholeNumber(1, kInt64Max))
      ->type_name("N");
  app.add_option("--scene", o.scene, "open this scene (for example Sandbox) instead of the start-up scene")
      ->type_name("NAME");
  app.add_option("--analytics-endpoint", o.analyticsEndpoint, "upload analytics events to this HTTP(S) address")
      ->type_name("URL");
  app.add_flag("--validate-content", o.validateContent, "check every scene, template and data asset, then exit");
  app.add_flag("--fullscreen", o.fullscreen, "start in fullscreen (F11 toggles)");
  // The field is an optional struct, so a callback fills it. The check runs first on the same
  // text, so the callback parses a size already known to be well formed.
  app.add_option_function<std::string>(
         "--size", [&o](const std::string& text) { o.windowSize = ParseWindowSize(text); },
         "open the window at this size in pixels (default 540x960)")
      ->type_name("WxH")
      ->check(CLI::Validator(
          [](std::string& text) { return ParseWindowSize(text) ? std::string() : "WxH, each side 64 to 16384 pixels"; },
          ""));
  app.add_flag("--nosound", o.noSound, "play without sound");
  app.add_flag("--debug-view", o.debugView,
               "show the level designer's view (F3 toggles it): frame figures, triggers, snipers' zones, spawn points");
  // The pointer is kept so that --replay, declared next, can exclude this option; giving both on
  // one command line is a parse error.
  auto* record =
      app.add_option("--record", o.recordFile, "write a replay of the run, from its first level on, to this file")
          ->type_name("FILE");
  app.add_option("--replay", o.replayFile,
                 "play this replay back, windowed or headless (it brings its own seed and progress; "
                 "the player's save is not touched)")
      ->check(CLI::ExistingFile)
      ->excludes(record)
      ->type_name("FILE");
}

std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
  CLI::App app;
  AddOptions(app, o);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 throws for --help and --version too. exit() prints the fitting text and returns the
    // code, which is 0 for those two.
    return app.exit(e);
  }
  return std::nullopt;
}

std::string ManPage() {
  // Exists to give the bindings a target; nothing is parsed here.
  Options unused;
  CLI::App app;
  AddOptions(app, unused);
  std::ostringstream m;
  // Requests such as .SH are written directly, with their escapes by hand, while prose goes
  // through Roff, which would turn a request's leading dot into printed text.
  m << ".TH STAMPEDE 6 \"\" \"stampede " << STAMPEDE_VERSION << "\" \"Games\"\n"
    << ".SH NAME\nstampede \\- " << Roff("hold to run, let go on red: an arcade crowd runner") << "\n"
    << ".SH SYNOPSIS\n.B stampede\n[\\fIOPTIONS\\fR]\n"
    << ".SH DESCRIPTION\n"
    << Roff(
           "Stoplight Stampede is a 3D arcade game. Hold the mouse button, a finger, Space or a gamepad's "
           "south button to make a crowd of small characters run toward the finish line, and let go to stop "
           "them. On red a giant doll watches and snipers shoot whoever still runs. Grey characters join when "
           "touched; enemy crowds trade lives one for one; survivors earn coins that buy more runners.")
    << "\n.PP\n"
    << Roff(
           "Without options the game opens a window and plays from the saved level. "
           "F11 toggles fullscreen, F3 the level designer's view, R restarts the level, Esc or a controller's Start "
           "opens the settings.")
    << "\n.SH OPTIONS\n";
  for (const CLI::Option* opt : app.get_options()) {
    // The value's name without the validator CLI11 appends for --help ("N:POSITIVE").
    const std::string value = opt->get_type_name().substr(0, opt->get_type_name().find(':'));
    // A type size of 0 marks a flag, which takes no value and gets a bold name alone. Otherwise
    // .BI sets the name bold and the value italic; it joins its arguments without a gap, hence the
    // space inside the quotes, as in .BI \-\-frames " N".
    if (opt->get_type_size() == 0)
      m << ".TP\n.B " << Roff(opt->get_name()) << "\n";
    else
      m << ".TP\n.BI " << Roff(opt->get_name()) << " \" " << Roff(value) << "\"\n";
    m << Roff(opt->get_description()) << "\n";
  }
  m << ".SH EXIT STATUS\n";
  for (const ExitRow& row : ExitRows) m << ".TP\n.B " << row.code << "\n" << Roff(row.meaning) << "\n";
  m << ".SH FILES\n"
    << ".TP\n.I $XDG_DATA_HOME/stoplight\\-stampede/\n"
    << Roff(
           "the data folder (default ~/.local/share/stoplight-stampede): the save file GameSettingsSave.xml "
           "and the preferences; replays/level-N.replay, the best win of each level; stampede.log, the log, "
           "rotated at 1 MB, three files kept; shader-cache, the GL driver's compiled shaders")
    << "\n.TP\n.I ../share/stoplight\\-stampede/\n"
    << Roff("the content and the font, found beside the program's own folder unless --content names another")
    << "\n.SH EXAMPLES\n"
    << ".TP\n.B stampede \\-\\-headless \\-\\-autoplay win \\-\\-summary run.json\n"
    << Roff("let the bot play one level without a window and write what happened") << "\n"
    << ".TP\n.B stampede \\-\\-validate\\-content \\-\\-content mylevels/content\n"
    << Roff("check a content folder before playing it") << "\n"
    << ".TP\n.B stampede \\-\\-autoplay win \\-\\-record run.replay\n"
    << Roff("record a bot's run; watch it again with --replay run.replay") << "\n";
  return m.str();
}
