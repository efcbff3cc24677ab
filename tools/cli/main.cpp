// quorvane-cli: the program's work without a window.
#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"
#include "platform/AppFolder.h"

namespace {

// The name is compared with the first remaining argument, the usage text follows "quorvane-cli "
// in the help, and run receives the invocation and gives the exit code.
struct Subcommand {
  const char* name;
  const char* usage;
  int (*run)(const qv::cli::Invocation&);
};

// The order here is the order of the help lines; the first entry with a matching name runs.
const Subcommand kSubcommands[] = {
    {"settings", "settings [--app-dir DIR]", qv::cli::settingsCommand},
    {"export", "export IN.dat OUT.ext [OUT2.ext ...]   (.raw .dxf .bmp .stl .doc .stlb .ply .png)",
     qv::cli::exportCommand},
    {"info", "info IN.dat", qv::cli::infoCommand},
    {"scan",
     "scan OUT.dat [--home | --resume] [--app-dir DIR] [--export FILE.ext ...] "
     "[--true-positions] [--serpentine] [--latency-ms X] [--machine-estimate]",
     qv::cli::scanCommand},
    {"calibrate", "calibrate [--app-dir DIR] [--pairs N]", qv::cli::calibrateCommand},
    {"card", "card [--app-dir DIR]", qv::cli::cardCommand},
};

void usage() {
  std::fprintf(stderr, "usage: quorvane-cli <command> ...\n");
  for (const auto& c : kSubcommands) std::fprintf(stderr, "  quorvane-cli %s\n", c.usage);
}

}  // namespace

int main(int argc, char** argv) {
  // Leaves out argv[0], so that args[0] is the subcommand's name.
  std::vector<std::string> args(argv + 1, argv + argc);
  qv::cli::Invocation inv;
  // The application folder is taken out of args here, so no subcommand sees --app-dir. An empty
  // path means no folder could be found, which exits with 2 before any command runs.
  inv.appFolder = qv::takeAppFolder(args);
  if (inv.appFolder.empty()) {
    std::fprintf(stderr, "quorvane-cli: %s\n", qv::kNoAppFolder);
    return 2;
  }
  if (args.empty()) {
    usage();
    return 2;
  }
  const std::string name = args.front();
  // Everything after the name goes to the subcommand; the name is copied out first.
  inv.args.assign(args.begin() + 1, args.end());
  for (const auto& c : kSubcommands)
    if (name == c.name) return c.run(inv);
  // An unknown name gets the full help and exit code 2, the same as when no command is given.
  std::fprintf(stderr, "quorvane-cli: unknown command \"%s\"\n", name.c_str());
  usage();
  return 2;
}
