/*
 * Exits with the code ParseOptions gives, or else runs the program.
 */
#include "game/app/Options.h"
#include "game/app/Program.h"

int main(int argc, char** argv) {
  Options options;
  if (auto code = ParseOptions(argc, argv, options)) return *code;
  return Program(std::move(options)).Run();
}
