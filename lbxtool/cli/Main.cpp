// lbxtool: lists and extracts LBX archives for scripts and people, with the
// converters velmark uses, into a folder of the user's choice, on every core.
//
//   lbxtool list ARCHIVE... [--json] [--raw]
//   lbxtool extract ARCHIVE... [-o DIR] [--raw] [--png] [-j N] [--keep-going]
//   lbxtool pack DIR [-o ARCHIVE] [--reencode]
//   lbxtool gallery ARCHIVE... -o DIR [-j N] [--frame-ms N] [--soundfont FILE]
//   lbxtool xmi SONG.mid [-o SONG.xmi]
//
// Exit status: 0 done, 1 something failed, 2 the command line was wrong.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "VelmarkVersion.h"

namespace {

struct TCommand {
  const char* Name;
  int (*Run)(const std::vector<std::string>& Args);
  const char* Summary;
};

const TCommand Commands[] = {
    {"list", RunList, "show what each entry of the archives holds and the files it becomes"},
    {"extract", RunExtract, "write every entry's files, converted as velmark does"},
    {"pack", RunPack, "build an archive back from a folder that extract wrote, edits included"},
    {"gallery", RunGallery, "extract archives with GIF, sprite sheets and audio, and one page that shows them"},
    {"xmi", RunXmi, "write a MIDI file as XMI, the form songs take in an archive"},
};

std::string Usage() {
  std::string text = "usage: lbxtool COMMAND [ARGUMENTS]\n\ncommands:\n";
  for (const TCommand& command : Commands) text += "  " + std::string(command.Name) + "  " + command.Summary + "\n";
  text += "\n'lbxtool COMMAND --help' describes a command.\n";
  return text;
}

}  // namespace

bool AnswerHelpOrVersion(const std::vector<std::string>& Args, const std::string& UsageText) {
  for (const std::string& arg : Args) {
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      std::fputs(UsageText.c_str(), stdout);
      return true;
    }
    if (arg == "--version") {
      std::printf("lbxtool %s\n", VELMARK_VERSION);
      return true;
    }
  }
  return false;
}

int main(int argc, char* argv[]) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fputs(Usage().c_str(), stderr);
    return ExitUsage;
  }
  const std::string& name = args[0];
  if (name == "--help" || name == "-h" || name == "help") {
    std::fputs(Usage().c_str(), stdout);
    return ExitSuccess;
  }
  if (name == "--version") {
    std::printf("lbxtool %s\n", VELMARK_VERSION);
    return ExitSuccess;
  }
  for (const TCommand& command : Commands) {
    if (name != command.Name) continue;
    try {
      return command.Run({args.begin() + 1, args.end()});
    } catch (const EUsageError& wrong) {
      std::fprintf(stderr, "lbxtool %s: %s\n(see 'lbxtool %s --help')\n", command.Name, wrong.what(), command.Name);
      return ExitUsage;
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "lbxtool %s: %s\n", command.Name, failure.what());
      return ExitFailure;
    }
  }
  std::fprintf(stderr, "lbxtool: unknown command '%s'\n\n%s", name.c_str(), Usage().c_str());
  return ExitUsage;
}
