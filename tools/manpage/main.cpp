// Writes the manual page stampede.6, made from the program's option table.
#include <cstdio>
#include <fstream>

#include "game/app/Options.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: stampede_manpage OUT.6\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << ManPage();
  out.close();
  if (!out) {
    std::fprintf(stderr, "stampede_manpage: cannot write %s\n", argv[1]);
    return 3;
  }
  return 0;
}
