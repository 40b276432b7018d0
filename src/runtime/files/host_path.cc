#include "runtime/files/host_path.h"

#include <algorithm>
#include <optional>

#include "host/file_host.h"
#include "runtime/errors/raise_error.h"
#include "runtime/files/canonical_name.h"
#include "runtime/files/host_errors.h"
#include "runtime/strings/ascii_case.h"

namespace velko {
namespace {

using Component = CanonicalName::Component;

constexpr int kLastStep = 4;
constexpr int kLastStepForOutput = 3;

// `name` in `directory`, a path as the host takes it: "" is the working directory.
std::string in_directory(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  std::string path = directory;
  if (path.back() != '/') path += '/';
  return path += name;
}

// The step, from 1 to `last_step`, that finds `entry` for `part`; 0 when none does.
int step_finding(const std::string& entry, const Component& part, int last_step) {
  if (entry == part.spelling) return 1;
  if (entry == part.text) return 2;
  if (last_step >= 3 && same_upper_cased(entry, part.text)) return 3;
  if (last_step >= 4 && reduced_name(entry) == part.text) return 4;
  return 0;
}

// The opens of the spellings of a name's last component, each made once. An open of the
// entry itself answers what a look for it would ask: when it succeeds, no look is made at all.
class EntryOpens {
 public:
  EntryOpens(FileHost& host, FileMode mode)
      : host_(host), access_(mode == FileMode::input ? HostAccess::read : HostAccess::write) {}

  // Whether `path` names an entry: its open says so, or else a look at the entry.
  bool entry_there(const std::string& path) {
    Made& made = open(path);
    if (!made.there) {
      int error = made.opened.error;
      if (made.opened.ok() || is_a_link(error)) {
        made.there = true;
      } else if (names_no_entry(error)) {
        made.there = false;
      } else {
        made.there = host_.find_entry(path).ok();
      }
    }
    return *made.there;
  }

  // `path`, with the answer of its open when one was made. A link is refused by that open,
  // and the caller decides whether to follow it.
  FoundFile found(std::string path) const {
    FoundFile file{std::move(path), std::nullopt};
    for (const Made& made : made_) {
      if (made.path == file.path) file.opened = made.opened;
    }
    return file;
  }

 private:
  struct Made {
    std::string path;
    HostResult<HostHandle> opened;
    std::optional<bool> there;
  };

  Made& open(const std::string& path) {
    for (Made& made : made_) {
      if (made.path == path) return made;
    }
    return made_.emplace_back(Made{path, host_.open_entry(path, access_), std::nullopt});
  }

  FileHost& host_;
  HostAccess access_;
  std::vector<Made> made_;
};

// The entry of `directory` that `part` names, or nothing; `there` says whether a path names
// an entry. Both spellings are tried before the directory is listed: most names need nothing
// more, and so they are found in a directory that the user may search but not list.
template <class There>
std::optional<std::string> entry_named(FileHost& host, const std::string& directory,
                                       const Component& part, bool last, FileMode mode,
                                       There there) {
  int last_step = last && mode == FileMode::output ? kLastStepForOutput : kLastStep;
  if (there(in_directory(directory, part.spelling))) return part.spelling;
  if (part.text != part.spelling && there(in_directory(directory, part.text))) return part.text;

  HostResult<std::vector<std::string>> listing =
      host.list_directory(directory.empty() ? "." : directory);
  if (!listing.ok()) {
    raise_if_untrusted(host, listing.error);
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

// Where a name starts on the host: the root, or the working directory and as many ".." as the
// name climbed out of it.
std::string start_of(const CanonicalName& name) {
  if (!name.from_current_directory) return "/";
  std::string path;
  for (std::size_t i = 0; i < name.climbed; ++i)
    path = in_directory(path, "..");
  return path;
}

// The path with every component that is looked up spelled as the user typed it: where the
// lookup ends when each spelling is there.
std::string typed_path(const CanonicalName& name) {
  std::string path = start_of(name);
  for (std::size_t i = 0; i < name.components.size(); ++i) {
    const Component& part = name.components[i];
    if (part.from_host) continue;
    if (!part.text.empty()) {
      path = in_directory(path, part.spelling);
    } else if (i + 1 == name.components.size()) {
      path = in_directory(path, "");
    }
  }
  return path.empty() ? "." : path;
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

FoundFile find_file(FileHost& host, const CanonicalName& name, FileMode mode) {
  EntryOpens opens(host, mode);
  // Most names are spelled as their files are: then one open finds the file and opens it.
  std::string typed = typed_path(name);
  if (opens.entry_there(typed)) return opens.found(typed);

  std::string path = start_of(name);
  const auto& parts = name.components;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    const Component& part = parts[i];
    if (part.from_host) continue;  // the working directory is where the path starts
    if (part.text.empty()) {
      if (last) path = in_directory(path, "");  // a trailing separator names a directory
      continue;
    }
    std::string directory = path;
    // The last component's spellings are opened; a directory's are looked at.
    std::optional<std::string> entry =
        entry_named(host, directory, part, last, mode, [&](const std::string& at) {
          return last ? opens.entry_there(at) : host.find_entry(at).ok();
        });
    if (!entry && !last) raise_error(ErrorNumber::path_not_found);
    path = in_directory(path, entry.value_or(part.text));
  }
  return opens.found(path.empty() ? "." : path);
}

}  // namespace velko
