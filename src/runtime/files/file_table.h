#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_host.h"
#include "runtime/files/file_mode.h"
#include "runtime/files/run_files.h"
#include "runtime/run_options.h"

namespace velko {

class ByteString;
class StringBuffer;
class StringSpace;
struct CanonicalName;
struct DeviceWord;
struct FileRecord;
struct FoundFile;

// The sequential text files, by file number (1 to 255): open, the end-of-file test,
// read item, write line and close all files. Every failure is raised as a run-time
// error; a failure that ends a file's life removes the file before the error is raised.
// Each operation names its file in any error that leaves it, whatever raised it inside.
// A file is read through InputCursor and written through OutputBuffer; a name's file on the
// host is found and opened as host_path.h and found_file.h say, and checked against the run's
// other files as run_files.h says.
// The table keeps its own copy of the command line it is given, the text the user typed after
// the program name: a name is looked up with the letters spelled as typed there, and named so
// in errors and on standard error.
class FileTable {
 public:
  FileTable(FileHost& host, StringSpace& strings, std::string_view command_line,
            RunOptions options = {});
  ~FileTable();
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  // Opens `name` as file `number`. `buffer_request` is kDefaultBufferRequest for a buffer of
  // kDefaultBufferSize bytes.
  void open(std::string_view name, int number, int buffer_request, FileMode mode);
  // -1 when no more data can be read from input file `number`, 0 otherwise.
  int end_of_file(int number);
  // Reads the next item of input file `number` into `variable`.
  void read_item(int number, ByteString& variable);
  // Writes `bytes` and CR LF (a line feed alone under --lf) to output file `number`.
  void write_line(int number, std::string_view bytes);
  // Writes out and closes every open file, in order of file number. A failure closes the
  // file it struck all the same and leaves the files not yet reached open.
  void close_all_files();

  bool is_open(int number) const;
  // The name by which the user knows a file opened as `name`: as typed under --long-names, else
  // as the command line spells it where `name` is all of it (known_name).
  std::string known_name(std::string_view name) const;
  // The name, as the user knows it, of the open input file with the lowest number; "" when
  // none is open.
  std::string name_being_read() const;
  // The name of the first file closed that held a line feed after no carriage return; "" for
  // none.
  const std::string& file_with_bare_line_feeds() const { return bare_line_feeds_in_; }

 private:
  // The record of open file `number`; null when no file of that number is open.
  FileRecord* record_of(int number) const;
  // The name that file `number` was last opened under, as the user knows it; "" for none.
  std::string_view name_of(int number) const;

  // The canonical name of `name`, its letters spelled as typed on the command line.
  CanonicalName canonical_of(std::string_view name);
  // Raises 55 for an output named as a file open under a file name: `name` is canonical, or the
  // path as typed under --long-names.
  void refuse_output_named(std::string_view name, FileMode mode) const;
  void open_device(const DeviceWord& word, std::string_view name, int number, FileMode mode,
                   std::size_t buffer_size);
  void open_host_file(const CanonicalName& name, int number, FileMode mode,
                      std::size_t buffer_size);
  // Opens the file found for `name` as file `number`, and holds it to the run's end.
  void open_found(FoundFile found, std::string_view name, int number, FileMode mode,
                  std::size_t buffer_size);
  // The facts of the file opened as `handle` for `mode`, once it is found fit to be file
  // `name` of the run: a directory, an open file under a second name for an output, or a file
  // that RunFiles::check refuses, is raised. An output on disk is locked, and a terminal
  // switched to raw mode.
  HostFileInfo admit(HostHandle handle, std::string_view name, FileMode mode);
  // A second handle of the file, for the run to hold to its end.
  HostHandle held_handle(HostHandle handle, FileMode mode);
  void add_record(std::unique_ptr<FileRecord> record, int number, std::size_t buffer_size);
  // Through the file's OutputBuffer; a failure that ends the file, or any at its close, takes
  // the file out of the table.
  void store(int number, std::string_view bytes);
  void write_out(int number, bool closing);
  void close_file(int number);
  bool still_named(const FileRecord& file);
  // Gives the record of file `number` up; the file is gone from the table.
  void forget(int number);
  // Closes the file's handle, whatever the close answers, and gives its record up.
  void abandon(int number);

  FileHost& host_;
  StringSpace& strings_;
  const std::string command_line_;
  const RunOptions options_;
  // By file number, each grown only as far as the highest number opened: a run opens two or
  // three files, and tables of all 255 would cost every run a loop over each at every open and
  // at the end, and a far larger first stack frame.
  std::vector<std::unique_ptr<FileRecord>> records_;
  // Kept after a close, for the line that names the file of a failure.
  std::vector<std::string> names_;
  std::string bare_line_feeds_in_;
  StringBuffer* reusable_buffer_ = nullptr;  // an item's text that no string needs any more
  RunFiles run_files_;
  // The permissions of a file the run creates: at most those of the last file read.
  unsigned new_file_permissions_ = 0666;
};

}  // namespace velko
