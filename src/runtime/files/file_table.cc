#include "runtime/files/file_table.h"

#include <optional>
#include <utility>

#include "host/file_host.h"
#include "runtime/errors/raise_error.h"
#include "runtime/files/canonical_name.h"
#include "runtime/files/device_word.h"
#include "runtime/files/file_identity.h"
#include "runtime/files/file_record.h"
#include "runtime/files/host_errors.h"
#include "runtime/files/host_path.h"
#include "runtime/files/input_cursor.h"
#include "runtime/files/item_reader.h"
#include "runtime/files/output_buffer.h"
#include "runtime/files/typed_spelling.h"
#include "runtime/strings/byte_string.h"
#include "runtime/strings/string_buffer.h"
#include "runtime/strings/string_ops.h"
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

// Raises 5 for a request that is neither a size nor kDefaultBufferRequest.
std::size_t buffer_size_for(int buffer_request) {
  if (buffer_request == kDefaultBufferRequest) return kDefaultBufferSize;
  if (buffer_request <= 0) raise_error(ErrorNumber::illegal_function_call);
  return static_cast<std::size_t>(buffer_request);
}

}  // namespace

FileTable::FileTable(FileHost& host, StringSpace& strings, std::string_view command_line,
                     RunOptions options)
    : host_(host),
      strings_(strings),
      command_line_(command_line),
      options_(options),
      run_files_(host) {
}

FileTable::~FileTable() {
  if (reusable_buffer_) reusable_buffer_->drop();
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
  std::optional<DeviceWord> word = as_typed ? std::nullopt : device_word(name);
  std::optional<CanonicalName> canonical;
  if (!word && !as_typed) canonical = canonical_of(name);
  if (number < 1 || number > kLastFileNumber) raise_error(ErrorNumber::bad_file_name_or_number);
  if (record_of(number)) raise_error(ErrorNumber::file_already_open);
  std::size_t buffer_size = buffer_size_for(buffer_request);
  if (word) {
    open_device(*word, name, number, mode, buffer_size);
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
  error.about(known_name(name));
  throw;
}

CanonicalName FileTable::canonical_of(std::string_view name) {
  std::string typed = typed_spelling(name, command_line_);
  // A directory that was removed while the run went on cannot be the root instead.
  HostResult<std::string> current = host_.current_directory();
  if (!current.ok() && needs_current_directory(typed)) {
    raise_error(ErrorNumber::device_unavailable);
  }
  return canonical_name(typed, directory_components(current.value));
}

void FileTable::open_device(const DeviceWord& word, std::string_view name, int number,
                            FileMode mode, std::size_t buffer_size) {
  HostDevice device = host_device(word, mode);
  HostAccess access = mode == FileMode::input ? HostAccess::read : HostAccess::write;
  HostResult<HostHandle> handle = host_.open_device(device, word.unit, access);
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
  HostHandle handle = open_found_file(host_, found, mode, new_file_permissions_);
  HandleGuard guard(host_, handle);
  HostFileInfo info = admit(handle, name, mode);
  // What is made from the log may be read by no one who may not read the log.
  if (mode == FileMode::input) new_file_permissions_ = info.permissions;
  // The file is held until the run ends, so that its identity stays its own.
  bool on_disk = !info.is_character_device;
  HandleGuard held(host_, on_disk ? held_handle(handle, mode) : -1);

  auto record = std::make_unique<FileRecord>();
  record->mode = mode;
  record->handle = handle;
  record->canonical_name = name;
  record->character_device = info.is_character_device;
  record->identity = identity_of(info);
  if (mode == FileMode::output && on_disk) record->host_path = std::move(found.path);
  add_record(std::move(record), number, buffer_size);
  guard.release();
  if (on_disk) run_files_.hold(name, identity_of(info), mode, held.release());
}

HostFileInfo FileTable::admit(HostHandle handle, std::string_view name, FileMode mode) {
  HostResult<HostFileInfo> info = host_.file_info(handle);
  if (!info.ok()) raise_error(open_error(info.error, mode));
  if (info.value.is_directory) raise_error(directory_error());

  bool output = mode == FileMode::output;
  FileIdentity identity = identity_of(info.value);
  // A link can give the file being read a second name; writing to it would destroy it.
  if (output) {
    for (const auto& open : records_) {
      if (open && open->identity == identity) raise_error(ErrorNumber::file_already_open);
    }
  }
  bool on_disk = !info.value.is_character_device;
  if (on_disk) run_files_.check(name, identity, mode);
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
  return info.value;
}

HostHandle FileTable::held_handle(HostHandle handle, FileMode mode) {
  HostResult<HostHandle> holding = host_.hold_file(handle);
  if (!holding.ok()) raise_error(open_error(holding.error, mode));
  return holding.value;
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

int FileTable::end_of_file(int number) try {
  FileRecord* file = record_of(number);
  if (!file) raise_error(ErrorNumber::bad_file_name_or_number);
  if (file->mode == FileMode::output) raise_error(ErrorNumber::bad_file_mode);
  InputCursor in(host_, *file);
  if (in.next() == InputCursor::kEnd) return -1;
  in.unread();
  return 0;
} catch (RunTimeError& error) {
  error.about(name_of(number));
  throw;
}

void FileTable::read_item(int number, ByteString& variable) try {
  FileRecord* file = record_of(number);
  if (!file) raise_error(ErrorNumber::bad_file_name_or_number);
  // A file open for output has no data to read: the read meets the end of data at once. (The
  // end-of-file test of it is refused as the wrong mode instead, 54.)
  if (file->mode == FileMode::output) raise_error(ErrorNumber::input_past_end_of_file);
  InputCursor in(host_, *file);
  ItemRules rules{options_.line_feeds, strings_.max_length()};
  ByteString item = velko::read_item(in, strings_, rules, std::exchange(reusable_buffer_, nullptr));
  // The variable's old text is released, as assigning the item would release it, and its
  // buffer, unless another string shares it, takes the next item's text.
  reusable_buffer_ = variable.release_for_reuse();
  assign(strings_, variable, std::move(item));
} catch (RunTimeError& error) {
  error.about(name_of(number));
  throw;
}

void FileTable::write_line(int number, std::string_view bytes) try {
  FileRecord* file = record_of(number);
  if (!file) raise_error(ErrorNumber::bad_file_name_or_number);
  if (file->mode == FileMode::input) raise_error(ErrorNumber::bad_file_mode);
  store(number, bytes);
  store(number, options_.line_feeds ? "\n" : "\r\n");
  // A stream gets each line at once; a disk file only when its buffer fills or it closes.
  if (file->character_device) write_out(number, false);
} catch (RunTimeError& error) {
  error.about(name_of(number));
  throw;
}

// A write-out that fails while the file closes, or that ends the file, removes the file
// from the table before its error goes on.
void FileTable::store(int number, std::string_view bytes) {
  OutputBuffer out(host_, *records_[number]);
  try {
    out.store(bytes);
  } catch (const RunTimeError&) {
    if (out.ended_the_file()) abandon(number);
    throw;
  }
}

void FileTable::write_out(int number, bool closing) {
  OutputBuffer out(host_, *records_[number]);
  try {
    out.write_out();
  } catch (const RunTimeError&) {
    if (closing || out.ended_the_file()) abandon(number);
    throw;
  }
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
  return now.ok() && identity_of(now.value) == file.identity;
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
