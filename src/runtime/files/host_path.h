#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/file_host.h"
#include "runtime/files/file_mode.h"
#include "runtime/files/found_file.h"

namespace velko {

struct CanonicalName;

// The host's current directory as its components, in the host's own spelling.
std::vector<std::string> directory_components(std::string_view host_directory);

// Where a canonical name on drive C is on the host. The part that came from the current
// directory is the current directory as the host spells it. Every other component names the
// entry of its directory that the first of these steps finds, the first in byte order where
// one step finds several:
//   1. the entry spelled as the user typed the component;
//   2. the entry spelled as the canonical component;
//   3. an entry whose name with a-z upper-cased is the canonical component;
//   4. an entry whose reduced name is the canonical component.
// The file of an output is found by the first three only: a long name that merely reduces to
// the output's name is never written to. A last component that no step finds keeps its
// canonical spelling, under which a new file is created and a missing one reported. Raises
// 76 for a missing directory, and 75 for a directory that may not be listed when a component
// needs its listing; any other refusal of a listing is left to the open when it is the last
// component's directory, and raised as an open's refusal otherwise.
//
// The last component's spellings are tried by opening them for `mode` (open_entry, which
// refuses a link in the entry's place), so that a name spelled as its file is found and opened
// by one call; a handle in the answer is the caller's to close, and a refusal with ELOOP says
// that the entry is a link, which the caller may follow.
FoundFile find_file(FileHost& host, const CanonicalName& name, FileMode mode);

}  // namespace velko
