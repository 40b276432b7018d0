#include "runtime/files/host_path.h"

#include <algorithm>
#include <cerrno>

#include "host/host.h"
#include "runtime/errors/raise_error.h"
#include "runtime/files/canonical_name.h"

namespace velko {
namespace {

bool same_upper_cased(std::string_view entry, std::string_view canonical) {
  return std::equal(entry.begin(), entry.end(), canonical.begin(), canonical.end(),
                    [](char a, char b) { return (a >= 'a' && a <= 'z' ? a - 32 : a) == b; });
}

std::string look_up(Host& host, const std::string& directory, const std::string& component,
                    bool last) {
  HostResult<std::vector<std::string>> listing = host.list_directory(directory);
  if (listing.error == ENOENT || listing.error == ENOTDIR) {
    raise_error(ErrorNumber::path_not_found);
  }
  if (!listing.ok()) return component;  // unreadable: the open will tell
  std::vector<std::string>& entries = listing.value;
  if (std::find(entries.begin(), entries.end(), component) != entries.end()) return component;
  std::sort(entries.begin(), entries.end());
  for (const std::string& entry : entries) {
    if (same_upper_cased(entry, component)) return entry;
  }
  if (!last) raise_error(ErrorNumber::path_not_found);
  return component;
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

std::string host_path(Host& host, const CanonicalName& name) {
  std::string path;
  const auto& parts = name.components;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    const auto& part = parts[i];
    if (part.text.empty()) {
      if (last) path += '/';  // a trailing separator names a directory
      continue;
    }
    std::string directory = path.empty() ? "/" : path;
    path += '/';
    path += part.from_host ? part.host_spelling : look_up(host, directory, part.text, last);
  }
  return path.empty() ? "/" : path;
}

}  // namespace velko
