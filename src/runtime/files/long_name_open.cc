// The file table's open under --long-names: the name is the host's path as the user typed it,
// with none of the DOS rules (no 8.3 shape, no refused byte, no length limit, no device word,
// no upper-casing). What keeps the run's files safe holds as for any other name: an output that
// is the log or another name of a file of the run is refused (55), a link is judged as for any
// output, and an output is locked before it is cut.

#include "runtime/files/file_table.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "host/host.h"
#include "runtime/errors/raise_error.h"
#include "runtime/files/file_record.h"
#include "runtime/files/host_errors.h"
#include "runtime/files/host_path.h"

namespace velko {
namespace {

constexpr int kLastFileNumber = 255;

// Gives the handle back when the open fails after the host has opened it.
struct OpenedHandle {
  Host& host;
  HostHandle handle;
  ~OpenedHandle() {
    if (handle >= 0) host.close_file(handle);
  }
};

}  // namespace

void FileTable::open_by_long_name(std::string_view name, int number, int buffer_request,
                                  FileMode mode) {
  if (number < 1 || number > kLastFileNumber) raise_error(ErrorNumber::bad_file_name_or_number);
  if (find(number)) raise_error(ErrorNumber::file_already_open);
  if (buffer_request == 0 || (buffer_request < 0 && buffer_request != kDefaultBuffer)) {
    raise_error(ErrorNumber::illegal_function_call);
  }
  std::size_t buffer_size = buffer_request == kDefaultBuffer
                                ? kDefaultBufferSize
                                : static_cast<std::size_t>(buffer_request);
  bool output = mode == FileMode::output;
  if (output) {
    for (const auto& open : records_) {
      if (open && !open->by_device_word && open->canonical_name == name) {
        raise_error(ErrorNumber::file_already_open);
      }
    }
  }
  HostHandle handle = open_handle(FoundFile{std::string(name), std::nullopt}, mode);
  OpenedHandle guard{host_, handle};
  HostResult<HostFileInfo> info = host_.file_info(handle);
  if (!info.ok()) raise_error(open_error(info.error, mode));
  if (info.value.is_directory) raise_error(directory_error());

  std::pair identity{info.value.device, info.value.inode};
  if (output) {
    for (const auto& open : records_) {
      if (open && open->identity == identity) raise_error(ErrorNumber::file_already_open);
    }
  }
  bool on_disk = !info.value.is_character_device;
  if (on_disk) check_identity(identity, output);
  if (output && on_disk) {
    HostResult<> locked = host_.lock_file(handle);
    if (std::optional<HostFailure> error = locked.ok() ? std::nullopt : lock_error(locked.error)) {
      raise_error(*error);
    }
  }
  if (info.value.is_terminal && !host_.switch_to_raw_mode(handle).ok()) {
    raise_error(ErrorNumber::device_io_error);
  }

  auto record = std::make_unique<FileRecord>();
  record->mode = mode;
  record->handle = handle;
  record->canonical_name = name;
  record->character_device = info.value.is_character_device;
  record->identity = identity;
  add_record(std::move(record), number, buffer_size);
  guard.handle = -1;
  if (on_disk) opened_in_run_.push_back(identity);
  if (names_.size() <= static_cast<std::size_t>(number)) names_.resize(number + 1);
  names_[number] = name;
}

}  // namespace velko
