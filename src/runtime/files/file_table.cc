#include "runtime/files/file_table.h"

#include <optional>
#include <utility>

#include "host/file_host.h"
#include "runtime/errors/raise_error.h"
#include "runtime/files/canonical_name.h"
#include "runtime/files/device_word.h"
#include "runtime/files/file_record.h"
#include "runtime/files/host_errors.h"
#include "runtime/files/host_path.h"
#include "runtime/files/typed_spelling.h"
#include "runtime/strings/ascii_case.h"
#include "runtime/strings/string_buffer.h"
#include "runtime/strings/string_space.h"

namespace velko {
namespace {

constexpr int kLastFileNumber = 255;

// Gives a freshly opened handle back when the open fails after the host has opened it.
class HandleGuard {
 public:
  HandleGuard(FileHost& host, HostHandle handle) : host_(host), handle_(handle) {}
  HandleGuard(const HandleGuard&) = delete;
  HandleGuard& operator=(const HandleGuard&) = delete;
  ~HandleGuard() {
    if (handle_ >= 0) host_.close_file(handle_);
  }
  HostHandle release() { return std::exchange(handle_, -1); }

 private:
  FileHost& host_;
  HostHandle handle_;
};

bool is_printer_option(std::string_view options) {
  return options.empty() || same_upper_cased(options, "BIN");
}

}  // namespace

FileTable::FileTable(FileHost& host, StringSpace& strings, std::string_view command_line,
                     RunOptions options)
    : host_(host), strings_(strings), command_line_(command_line), options_(options) {
}

FileTable::~FileTable() {
  if (reusable_buffer_) reusable_buffer_->drop();
  for (const RunFile& file : run_files_)
    host_.close_file(file.held);
}

FileRecord* FileTable::record_of(int number) const {
  if (number < 1 || static_cast<std::size_t>(number) >= records_.size()) return nullptr;
  return records_[number].get();
}

bool FileTable::is_open(int number) const {
  return record_of(number) != nullptr;
}

std::string_view FileTable::name_of(int number) const {
  if (number < 1 || static_cast<std::size_t>(number) >= names_.size()) return {};
  return names_[number];
}

std::string FileTable::known_name(std::string_view name) const {
  if (options_.long_names) return std::string(name);
  return velko::known_name(name, command_line_);
}

std::string FileTable::name_being_read() const {
  for (std::size_t number = 1; number < records_.size(); ++number) {
    if (records_[number] && records_[number]->mode == FileMode::input) {
      return std::string(name_of(static_cast<int>(number)));
    }
  }
  return {};
}

void FileTable::open(std::string_view name, int number, int buffer_request, FileMode mode) try {
  if (name.empty()) raise_error(ErrorNumber::bad_file_name_or_number);
  bool as_typed = options_.long_names;
  std::optional<DeviceWord> device = as_typed ? std::nullopt : device_word(name);
  std::optional<CanonicalName> canonical;
  if (!device && !as_typed) {
    std::string typed = typed_spelling(name, command_line_);
    // A directory that was removed while the run went on cannot be the root instead.
    HostResult<std::string> current = host_.current_directory();
    if (!current.ok() && needs_current_directory(typed)) {
      raise_error(ErrorNumber::device_unavailable);
    }
    canonical = canonical_name(typed, directory_components(current.value));
  }
  if (number < 1 || number > kLastFileNumber) raise_error(ErrorNumber::bad_file_name_or_number);
  if (record_of(number)) raise_error(ErrorNumber::file_already_open);
  if (buffer_request == 0 || (buffer_request < 0 && buffer_request != kDefaultBufferRequest)) {
    raise_error(ErrorNumber::illegal_function_call);
  }
  std::size_t buffer_size = buffer_request == kDefaultBufferRequest
                                ? kDefaultBufferSize
                                : static_cast<std::size_t>(buffer_request);
  if (device) {
    open_device(*device, name, number, mode, buffer_size);
  } else if (as_typed) {
    // The name is the host's path as the user typed it, with none of the DOS rules; what keeps
    // the run's files safe holds as for any other name.
    refuse_output_named(name, mode);
    open_found(FoundFile{std::string(name), std::nullopt}, name, number, mode, buffer_size);
  } else {
    open_host_file(*canonical, number, mode, buffer_size);
  }
  if (names_.size() <= static_cast<std::size_t>(number)) names_.resize(number + 1);
  names_[number] = known_name(name);
} catch (RunTimeError& error) {
  error.about(velko::known_name(name, command_line_));
  throw;
}

void FileTable::open_device(const DeviceWord& device, std::string_view name, int number,
                            FileMode mode, std::size_t buffer_size) {
  bool input = mode == FileMode::input;
  HostDevice host_device = HostDevice::serial_port;
  switch (device.device) {
    case Device::keyboard:
      if (!input) raise_error(ErrorNumber::bad_file_mode);
      host_device = HostDevice::keyboard;
      break;
    case Device::screen:
    case Device::console:
      if (input) raise_error(ErrorNumber::bad_file_mode);
      host_device = HostDevice::standard_output;
      break;
    case Device::printer:
      if (input) raise_error(ErrorNumber::bad_file_mode);
      if (!is_printer_option(device.options)) raise_error(ErrorNumber::bad_file_name);
      host_device = HostDevice::printer;
      break;
    case Device::serial:
      break;
    case Device::pipe:
      raise_error(ErrorNumber::device_unavailable);
  }
  HostResult<HostHandle> handle =
      host_.open_device(host_device, device.unit, input ? HostAccess::read : HostAccess::write);
  if (!handle.ok()) raise_error(ErrorNumber::device_unavailable);
  HandleGuard guard(host_, handle.value);

  auto record = std::make_unique<FileRecord>();
  record->mode = mode;
  record->handle = handle.value;
  record->canonical_name = name;
  record->by_device_word = true;
  record->character_device = true;
  add_record(std::move(record), number, buffer_size);
  guard.release();
}

void FileTable::open_host_file(const CanonicalName& name, int number, FileMode mode,
                               std::size_t buffer_size) {
  refuse_output_named(name.text, mode);
  // The host has one drive; another is refused as an open of an invalid drive is.
  if (name.drive != kHostDrive) {
    raise_error(mode == FileMode::output ? ErrorNumber::too_many_files
                                         : ErrorNumber::file_not_found);
  }
  open_found(find_file(host_, name, mode), name.text, number, mode, buffer_size);
}

void FileTable::refuse_output_named(std::string_view name, FileMode mode) const {
  if (mode != FileMode::output) return;
  for (const auto& open : records_) {
    if (open && !open->by_device_word && open->canonical_name == name) {
      raise_error(ErrorNumber::file_already_open);
    }
  }
}

void FileTable::open_found(FoundFile found, std::string_view name, int number, FileMode mode,
                           std::size_t buffer_size) {
  bool output = mode == FileMode::output;
  HostHandle handle = open_handle(found, mode);
  HandleGuard guard(host_, handle);
  HostResult<HostFileInfo> info = host_.file_info(handle);
  if (!info.ok()) raise_error(open_error(info.error, mode));
  if (info.value.is_directory) raise_error(directory_error());

  // A link can give the file being read a second name; writing to it would destroy it.
  Identity identity{info.value.device, info.value.inode};
  if (output) {
    for (const auto& open : records_) {
      if (open && open->identity == identity) raise_error(ErrorNumber::file_already_open);
    }
  }
  bool on_disk = !info.value.is_character_device;
  if (on_disk) check_identity(name, identity, mode);
  // Two runs writing one file at once would mix their lines; the lock is taken before the
  // first write-out cuts the file, so a second run never cuts what the first is writing.
  if (output && on_disk) {
    HostResult<> locked = host_.lock_file(handle);
    if (std::optional<HostFailure> error = locked.ok() ? std::nullopt : lock_error(locked.error)) {
      raise_error(*error);
    }
  }

  // A terminal transfers raw, as a DOS device switched to raw mode does, until it is closed.
  if (info.value.is_terminal && !host_.switch_to_raw_mode(handle).ok()) {
    raise_error(ErrorNumber::device_io_error);
  }
  // What is made from the log may be read by no one who may not read the log.
  if (!output) new_file_permissions_ = info.value.permissions;

  // The file is held until the run ends, so that its identity stays its own.
  std::optional<HostHandle> held;
  if (on_disk) {
    HostResult<HostHandle> holding = host_.hold_file(handle);
    if (!holding.ok()) raise_error(open_error(holding.error, mode));
    held = holding.value;
  }
  auto record = std::make_unique<FileRecord>();
  record->mode = mode;
  record->handle = handle;
  record->canonical_name = name;
  record->character_device = info.value.is_character_device;
  record->identity = identity;
  if (output && on_disk) record->host_path = std::move(found.path);
  HandleGuard held_guard(host_, held.value_or(-1));
  add_record(std::move(record), number, buffer_size);
  guard.release();
  if (held) run_files_.push_back({std::string(name), identity, mode, held_guard.release()});
}

void FileTable::check_identity(std::string_view name, const Identity& identity, FileMode mode) {
  // Standard error gets nothing when it is a file of the run (a job that keeps its messages
  // beside its log sends it there); the run goes on, and its status tells how it ended.
  if (std::optional<HostFileInfo> error = host_.standard_stream_file(StandardStream::error);
      error && Identity{error->device, error->inode} == identity) {
    host_.shut_standard_stream(StandardStream::error);
  }
  // Standard output redirected to a file of the run: the screen's text would land in the log
  // and be read back as items, or be mixed into an output. It gets nothing more.
  if (std::optional<HostFileInfo> out = host_.standard_stream_file(StandardStream::output);
      out && Identity{out->device, out->inode} == identity) {
    host_.shut_standard_stream(StandardStream::output);
    raise_error(ErrorNumber::file_already_open);
  }
  for (const RunFile& earlier : run_files_) {
    // A file closed earlier in the run under another name, as a link can give it: writing to
    // it again would cut away what the run wrote there.
    if (mode == FileMode::output && earlier.identity == identity) {
      raise_error(ErrorNumber::file_already_open);
    }
    // A log read again, by a later pass, must be the file the first pass read: a log rotated
    // in between would split two logs into one pair of outputs.
    if (mode == FileMode::input && earlier.mode == FileMode::input && earlier.name == name &&
        earlier.identity != identity) {
      raise_error(replaced_log_error());
    }
  }
}

int FileTable::open_handle(const FoundFile& found, FileMode mode) {
  const std::string& path = found.path;
  if (mode == FileMode::input) {
    // A log that is a link is followed wherever the host may follow it; one that leads nowhere
    // is missing, and a loop of links is refused.
    HostResult<HostHandle> opened = found.opened && !is_a_link(found.opened->error)
                                        ? *found.opened
                                        : host_.open_file(path, HostAccess::read);
    if (!opened.ok()) raise_open_error(opened.error, mode);
    return opened.value;
  }
  // An existing file is opened as it is: it is cut to length 0 only by its first write-out.
  HostResult<HostHandle> opened = open_output(path, found.opened);
  if (is_missing(opened.error)) {
    HostResult<HostHandle> created = host_.create_file(path, new_file_permissions_);
    if (created.ok()) {
      HostResult<> closed = host_.close_file(created.value);
      if (!closed.ok()) raise_error(write_error(closed.error, true));
    } else if (!already_exists(created.error)) {
      raise_if_untrusted(host_, created.error);
      raise_error(create_error(created.error));
    }
    opened = open_output(path, std::nullopt);
  }
  if (!opened.ok()) raise_open_error(opened.error, mode);
  return opened.value;
}

void FileTable::raise_open_error(int host_error, FileMode mode) {
  raise_if_untrusted(host_, host_error);
  raise_error(open_error(host_error, mode));
}

// An output that is a symbolic link is followed where the host may follow it (not another
// user's link in a directory others may write, which could lead the run to write over any file
// the run's user may write). A link that leads nowhere creates nothing. The first open never
// follows a link, and is the one that finding the file made when it made one: only a link is
// opened twice, the second time followed.
HostResult<HostHandle> FileTable::open_output(const std::string& path,
                                              std::optional<HostResult<HostHandle>> opened_first) {
  HostResult<HostHandle> opened =
      opened_first ? *opened_first : host_.open_entry(path, HostAccess::write);
  if (!is_a_link(opened.error)) return opened;
  opened = host_.open_file(path, HostAccess::write);
  if (is_missing(opened.error)) raise_error(dangling_link_error());
  return opened;
}

void FileTable::add_record(std::unique_ptr<FileRecord> record, int number,
                           std::size_t buffer_size) {
  int room = StringSpace::record_cost(record->canonical_name.size());
  strings_.take_record_room(room);
  record->room = room;
  record->buffer.resize(record->character_device ? 1 : buffer_size);
  record->truncation_pending = record->mode == FileMode::output && !record->character_device;
  if (records_.size() <= static_cast<std::size_t>(number)) records_.resize(number + 1);
  records_[number] = std::move(record);
}

void FileTable::close_all_files() {
  for (std::size_t number = 1; number < records_.size(); ++number) {
    if (records_[number]) close_file(static_cast<int>(number));
  }
}

void FileTable::close_file(int number) try {
  FileRecord& file = *records_[number];
  if (file.mode == FileMode::output) write_out(number, true);
  HostHandle handle = file.handle;
  bool on_disk = !file.character_device;
  bool named = file.host_path.empty() || still_named(file);
  forget(number);
  HostResult<> closed = host_.close_file(handle);
  if (!closed.ok()) raise_error(write_error(closed.error, on_disk));
  if (!named) raise_error(renamed_output_error());
} catch (RunTimeError& error) {
  error.about(name_of(number));
  throw;
}

// Whether the output's name still leads to the file written: one renamed or removed meanwhile
// holds the lines where nobody will look for them.
bool FileTable::still_named(const FileRecord& file) {
  HostResult<HostFileInfo> now = host_.file_at(file.host_path);
  return now.ok() && Identity{now.value.device, now.value.inode} == file.identity;
}

void FileTable::abandon(int number) {
  host_.close_file(records_[number]->handle);  // the error that ends the file is the one to report
  forget(number);
}

void FileTable::forget(int number) {
  FileRecord& file = *records_[number];
  if (file.bare_line_feed && bare_line_feeds_in_.empty()) bare_line_feeds_in_ = name_of(number);
  strings_.release(file.room);
  records_[number].reset();
}

}  // namespace velko
