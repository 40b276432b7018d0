#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velko {

class Host;
struct CanonicalName;

// The host's current directory as its components, in the host's own spelling.
std::vector<std::string> directory_components(std::string_view host_directory);

// Where a canonical name on drive C is on the host. The part that came from the current
// directory is the current directory as the host spells it; every other component is looked
// up in its directory: the entry spelled exactly so, else the first, in byte order, that
// reads the same with a-z upper-cased, else (for the last component only) the canonical
// spelling itself, which is how new files are named. Raises 76 for a missing directory.
std::string host_path(Host& host, const CanonicalName& name);

}  // namespace velko
