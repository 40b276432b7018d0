#pragma once

#include <optional>
#include <string_view>

#include "runtime/errors/raise_error.h"
#include "runtime/files/file_mode.h"

namespace velko {

class FileHost;

// What the errors the host reports mean to the run-time, in one place: no other file looks at
// an errno.

// The entry that a call named is not there.
bool is_missing(int host_error);
// An open of an entry itself (open_entry) that says no entry is there: the name's last place
// is empty, or a directory along the path is missing or is not one.
bool names_no_entry(int host_error);
// An open of an entry itself (open_entry) refused because the entry is a symbolic link: it is
// there, whatever it leads to.
bool is_a_link(int host_error);
// The entry that a create named is there already.
bool already_exists(int host_error);
// Whether a write that stopped early ends the file at once: the medium, or the file's size
// limit, is full (a short count without an error counts so), or the reader of a stream is gone.
bool ends_the_file(int host_error);

// Raises 75 with the host's own account when `host_error` is the host's refusal of an entry that
// someone else could have planted (a link of theirs, a file of theirs, a FIFO or a device, in a
// directory they may write); returns otherwise.
void raise_if_untrusted(FileHost& host, int host_error);

// The host's reason for `host_error` in its own words, the same in every locale, for as long
// as the process lives; "" for 0.
std::string_view host_reason(int host_error);

// The run-time error of a failed call of each kind, with the host's reason for it.
HostFailure open_error(int host_error, FileMode mode);
HostFailure create_error(int host_error);
// For a lock of an output file; nothing when the file may be written unlocked.
std::optional<HostFailure> lock_error(int host_error);
// For a listing of a directory that a name is looked up in; nothing for a refusal that is
// better left to the open, which meets it again and reports it as its own.
std::optional<HostFailure> listing_error(int host_error);
HostFailure read_error(int host_error, bool on_disk);
// For a write, a truncation or a close that the host refused.
HostFailure write_error(int host_error, bool on_disk);
// For a directory opened as a file: refused as the host refuses to write to one.
HostFailure directory_error();
// For a log that is no longer the file an earlier pass of the run read under its name.
HostFailure replaced_log_error();
// For an output whose name no longer leads to the file written under it.
HostFailure renamed_output_error();
// For an output that is a link to nothing, through which nothing is created.
HostFailure dangling_link_error();

}  // namespace velko
