/*
 * Holds the fixed texts velko shows about its own command line and decides when they apply. Both
 * deciding functions return nothing when the arguments give them no reason to speak, so a caller
 * can go on. The parsing behind a refusal is left to read_command_line, whose reason is put in
 * front of the usage line.
 */
#include "splitter/program_options.h"

#include "runtime/command_line.h"
#include "runtime/standard_error/program_line.h"

namespace velko {
namespace {

constexpr const char* kUsage =
    "Usage: velko NAME\n"
    "       velko [--lf] [--large] [--long-names] [--] NAME\n"
    "Splits the transfer log NAME into two files beside it, named as the log in capitals\n"
    "with U and with D added (velko log.1 writes LOG.1U and LOG.1D): the U file gets the\n"
    "items whose first byte is not a small letter, the D file those whose first byte is\n"
    "not a capital. It shows what went where.\n"
    "The whole command line after the options is the name: the words of 'velko A B' make\n"
    "the one name 'A B'.\n"
    "\n"
    "Without options velko keeps the DOS rules. Each option lifts one of their limits:\n"
    "  --lf          a line feed alone ends a line too, and every line velko writes ends\n"
    "                with a line feed alone (the logs of Linux transfer programs)\n"
    "  --large       no size limit: summaries and items grow as far as memory allows\n"
    "  --long-names  NAME is the one argument after the options, opened as typed, with no\n"
    "                DOS rule; the outputs are NAME with U and with D added, beside it\n"
    "  --            ends the options: a name after it may begin with --\n"
    "  -h, --help    show this text and exit\n"
    "  -V, --version show velko's version and exit\n"
    "\n"
    "A log named --help is split with: velko ./--help, or velko -- --help\n"
    "The exit status is 0 when the log was split, 2 for a command line it refuses, else\n"
    "the number of the run-time error; a failed run names it on standard error.\n"
    "See velko(1).\n";

}  // namespace

std::string_view usage_line() {
  // Repeats the option list in the second line of kUsage; a new option has to be added in both.
  return "Usage: velko [--lf] [--large] [--long-names] [--] NAME";
}

std::optional<std::string> option_answer(const std::vector<std::string>& arguments) {
  // The option must stand alone: 'velko --help x' has two arguments and gets no answer here.
  if (arguments.size() != 1) return std::nullopt;
  if (arguments[0] == "--help" || arguments[0] == "-h") return kUsage;
  if (arguments[0] == "--version" || arguments[0] == "-V") {
    // The leading std::string makes + join text rather than add to a pointer.
    return std::string("velko ") + VELKO_VERSION + "\n";
  }
  return std::nullopt;
}

std::optional<std::string> command_line_refusal(const std::vector<std::string>& arguments) {
  CommandLine line = read_command_line(arguments);
  if (line.refusal.empty()) return std::nullopt;
  // The usage line is a string_view, so it becomes a std::string before it is joined.
  return program_line(line.refusal) + std::string(usage_line()) + "\nMore: velko --help\n";
}

}  // namespace velko
