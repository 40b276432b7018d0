#include "splitter/program_options.h"

namespace velko {
namespace {

constexpr const char* kUsage =
    "Usage: velko NAME\n"
    "Splits the transfer log NAME into two files beside it, named as the log in capitals\n"
    "with U and with D added (velko log.1 writes LOG.1U and LOG.1D): the U file gets the\n"
    "items whose first byte is not a small letter, the D file those whose first byte is\n"
    "not a capital. It shows what went where.\n"
    "The whole command line is the name: the words of 'velko A B' make the one name 'A B'.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show velko's version and exit\n"
    "\n"
    "A log named --help or --version is split with: velko ./--help\n"
    "The exit status is 0 when the log was split, else the number of the run-time error;\n"
    "a failed run names it on standard error. See velko(1).\n";

}  // namespace

std::optional<std::string> option_answer(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) return std::nullopt;
  if (arguments[0] == "--help") return kUsage;
  if (arguments[0] == "--version") return std::string("velko ") + VELKO_VERSION + "\n";
  return std::nullopt;
}

}  // namespace velko
