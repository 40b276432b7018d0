#include "runtime/files/host_path.h"

#include <algorithm>
#include <optional>

#include "host/host.h"
#include "runtime/errors/raise_error.h"
#include "runtime/files/canonical_name.h"
#include "runtime/files/host_errors.h"
#include "runtime/strings/ascii_case.h"

namespace velko {
namespace {

using Component = CanonicalName::Component;

constexpr int kLastStep = 4;
constexpr int kLastStepForOutput = 3;

// The step, from 1 to `last_step`, that finds `entry` for `part`; 0 when none does.
int step_finding(const std::string& entry, const Component& part, int last_step) {
  if (entry == part.spelling) return 1;
  if (entry == part.text) return 2;
  if (last_step >= 3 && same_upper_cased(entry, part.text)) return 3;
  if (last_step >= 4 && reduced_name(entry) == part.text) return 4;
  return 0;
}

// The entry of `directory` that `part` names, or nothing. Both spellings are tried before the
// directory is listed: most names need nothing more, and so they are found in a directory
// that the user may search but not list.
std::optional<std::string> entry_named(Host& host, const std::string& directory,
                                       const Component& part, bool last, FileMode mode) {
  int last_step = last && mode == FileMode::output ? kLastStepForOutput : kLastStep;
  std::string prefix = directory == "/" ? directory : directory + '/';
  if (host.find_entry(prefix + part.spelling).ok()) return part.spelling;
  if (part.text != part.spelling && host.find_entry(prefix + part.text).ok()) return part.text;

  HostResult<std::vector<std::string>> listing = host.list_directory(directory);
  if (!listing.ok()) {
    if (std::optional<HostFailure> error = listing_error(listing.error)) raise_error(*error);
    // The open of the last component meets the refusal again and reports it as its own. A
    // directory along the path is never opened: looking further below it would only find
    // nothing, so its refusal is reported here, as an open's would be.
    if (!last) raise_error(open_error(listing.error, mode));
    return part.text;
  }
  const std::string* found = nullptr;
  int found_step = 0;
  for (const std::string& entry : listing.value) {
    int step = step_finding(entry, part, found ? found_step : last_step);
    if (step != 0 && (!found || step < found_step || (step == found_step && entry < *found))) {
      found = &entry;
      found_step = step;
    }
  }
  if (!found) return std::nullopt;
  return *found;
}

}  // namespace

std::vector<std::string> directory_components(std::string_view host_directory) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= host_directory.size()) {
    std::size_t end = std::min(host_directory.find('/', start), host_directory.size());
    if (end > start) parts.emplace_back(host_directory.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string host_path(Host& host, const CanonicalName& name, FileMode mode) {
  std::string path;
  const auto& parts = name.components;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    const Component& part = parts[i];
    if (part.text.empty()) {
      if (last) path += '/';  // a trailing separator names a directory
      continue;
    }
    std::string directory = path.empty() ? "/" : path;
    path += '/';
    if (part.from_host) {
      path += part.spelling;
      continue;
    }
    std::optional<std::string> entry = entry_named(host, directory, part, last, mode);
    if (!entry && !last) raise_error(ErrorNumber::path_not_found);
    path += entry.value_or(part.text);
  }
  return path.empty() ? "/" : path;
}

}  // namespace velko
