// The tabrix program. For now it answers its help and version switches; the command window and
// program runs come with the command language.
#include <cstdio>
#include <cstring>

#include "core/base/interface_thread.h"

namespace {

void PrintUsage() {
  std::printf(
      "Usage: tabrix [switches] [program.prg | command]\n"
      "\n"
      "  /? , --help        show this help and exit\n"
      "  --version          show the version and exit\n");
}

}  // namespace

int main(int argc, char** argv) {
  StartConsoleInterfaceThread();
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!std::strcmp(a, "--help") || !std::strcmp(a, "/?") || !std::strcmp(a, "/help") ||
        !std::strcmp(a, "-h")) {
      PrintUsage();
      return 0;
    }
    if (!std::strcmp(a, "--version")) {
      std::printf("tabrix %s\n", TABRIX_VERSION);
      return 0;
    }
  }
  return 0;
}
