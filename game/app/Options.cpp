#include "game/app/Options.h"

#include <iostream>

#include <CLI/CLI.hpp>

std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
  CLI::App app{"Stoplight Stampede: hold to run, let go on red."};
  app.set_version_flag("--version", std::string("stampede ") + STAMPEDE_VERSION);
  app.add_flag("--headless", o.headless, "no window, no sound; fixed 1/60 s frames as fast as possible");
  app.add_option("--autoplay", o.autoplay, "let a bot play: win, lose, idle or random")
      ->check(CLI::IsMember({"win", "lose", "idle", "random"}));
  app.add_option("--frames", o.frames, "stop after this many frames");
  app.add_option("--seed", o.seed, "seed of the random source");
  app.add_option("--level", o.level, "build this level for this run only (the save is not touched)")
      ->check(CLI::PositiveNumber);
  app.add_option("--levels", o.levels, "with --autoplay: attempts to play in a row")->check(CLI::PositiveNumber);
  app.add_option("--data-dir", o.dataDir, "folder for the save file and preferences");
  app.add_option("--content", o.contentDir, "folder of the authored content");
  app.add_option("--summary", o.summaryFile, "write a JSON summary of the run to this file");
  app.add_option("--screenshot", o.screenshotFile, "write a PNG of frame --at-frame to this file and exit");
  app.add_option("--at-frame", o.atFrame, "frame of the screenshot (default 1)")->check(CLI::PositiveNumber);
  app.add_option("--scene", o.scene, "open this scene (for example Sandbox) instead of the start-up scene");
  app.add_option("--analytics-endpoint", o.analyticsEndpoint, "upload analytics events to this HTTP(S) address");
  app.add_flag("--validate-content", o.validateContent, "check every scene, template and data asset, then exit");
  app.add_flag("--fullscreen", o.fullscreen, "start in fullscreen (F11 toggles)");
  app.add_flag("--nosound", o.noSound, "play without sound");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  return std::nullopt;
}
