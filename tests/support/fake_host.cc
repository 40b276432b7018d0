/*
 * Simulates a host's files, devices, standard streams and terminal in memory, so that code written
 * against Host can run with chosen contents and failures. Paths are made absolute and looked up in
 * nodes_, whose shared nodes hold the data; opening one gives a numbered handle with its own
 * position and access. The kinds of call in HostCall go through injected, which counts them, runs
 * a planned change and returns a planned errno. Calls that may wait also have held output written
 * out first. Faults and changes must be registered before the call they concern.
 */
#include "support/fake_host.h"

#include <algorithm>
#include <cerrno>

#include "host/ansi_codes.h"

namespace velko {
namespace {

// Expects a path from absolute. "/a/b" gives "/a", while "/a" and "/" both give "/", so repeated
// calls end at the root.
std::string parent_of(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

bool names_directory(const std::string& path) {
  return !path.empty() && path.back() == '/';
}

// The device is the same for every node, so the inode alone tells two files apart. Names that
// share a Node report the same inode, as hard links do.
HostFileInfo info_of(const FakeHost::Node& node) {
  HostFileInfo info;
  info.is_directory = node.directory;
  info.is_character_device = node.character_device;
  info.is_terminal = node.terminal;
  info.device = 1;
  info.inode = node.inode;
  info.permissions = node.permissions;
  return info;
}

}  // namespace

// The switch has no default, so a compiler that checks enum switches can point out a new HostCall
// without a name here.
const char* name_of(HostCall call) {
  switch (call) {
    case HostCall::open_file:
      return "open_file";
    case HostCall::create_file:
      return "create_file";
    case HostCall::open_device:
      return "open_device";
    case HostCall::read_file:
      return "read_file";
    case HostCall::write_file:
      return "write_file";
    case HostCall::truncate_file:
      return "truncate_file";
    case HostCall::close_file:
      return "close_file";
    case HostCall::file_info:
      return "file_info";
    case HostCall::find_entry:
      return "find_entry";
    case HostCall::list_directory:
      return "list_directory";
    case HostCall::switch_to_raw_mode:
      return "switch_to_raw_mode";
    case HostCall::lock_file:
      return "lock_file";
    case HostCall::hold_file:
      return "hold_file";
    case HostCall::file_at:
      return "file_at";
    case HostCall::current_directory:
      return "current_directory";
  }
  return "?";
}

// The root goes in directly and takes the first inode, 1. Both add_node and parent_error rely on
// it: their walks up the tree stop at "/".
FakeHost::FakeHost() {
  auto root = std::make_shared<Node>();
  root->directory = true;
  root->inode = next_inode_++;
  nodes_["/"] = root;
}

// Missing parents are made first, through add_directory and back into here, so they get lower
// inodes: on a new host "/a/b/c" gives "/a" 2, "/a/b" 3 and "/a/b/c" 4. A node already at the path
// is replaced in the map, but handles open on it keep the old one alive.
void FakeHost::add_node(const std::string& path, std::shared_ptr<Node> node) {
  std::string p = absolute(path);
  if (p != "/" && !nodes_.count(parent_of(p))) add_directory(parent_of(p));
  node->inode = next_inode_++;
  nodes_[p] = std::move(node);
}

void FakeHost::add_directory(const std::string& path) {
  auto node = std::make_shared<Node>();
  node->directory = true;
  add_node(path, node);
}

void FakeHost::add_file(const std::string& path, std::string contents) {
  auto node = std::make_shared<Node>();
  node->data = std::move(contents);
  add_node(path, node);
}

void FakeHost::add_character_device(const std::string& path, std::string contents, bool terminal) {
  auto node = std::make_shared<Node>();
  node->character_device = true;
  node->terminal = terminal;
  node->data = std::move(contents);
  add_node(path, node);
}

// Both names share one Node, so data written or permissions set through one show through the
// other. Unlike add_node, this makes no parent directories for the alias.
void FakeHost::add_link(const std::string& existing, const std::string& alias) {
  nodes_[absolute(alias)] = find(existing);
}

// The link is recorded in links_ in any case, but the alias gets a node only if the target exists
// now and the link does not loop. A target made later is therefore not reached through the alias.
void FakeHost::add_symbolic_link(const std::string& target, const std::string& alias,
                                 SymbolicLink link) {
  links_[absolute(alias)] = link;
  if (auto node = find(target); node && !link.loops) nodes_[absolute(alias)] = node;
}

void FakeHost::set_terminals(bool standard_input, bool standard_output) {
  stdin_is_terminal_ = standard_input;
  stdout_is_terminal_ = standard_output;
}

void FakeHost::fail(HostCall call, int nth, int error) {
  faults_[{call, nth}] = error;
}

void FakeHost::cut_write_short(int nth, std::size_t accepted) {
  short_writes_[nth] = accepted;
}

void FakeHost::before(HostCall call, int nth, std::function<void()> change) {
  changes_[{call, nth}] = std::move(change);
}

bool FakeHost::exists(const std::string& path) const {
  return find(path) != nullptr;
}

// A missing file and an empty one both give ""; exists tells them apart.
std::string FakeHost::contents(const std::string& path) const {
  auto node = find(path);
  return node ? node->data : std::string();
}

int FakeHost::held_handles() const {
  return static_cast<int>(std::count_if(handles_.begin(), handles_.end(),
                                        [](const auto& open) { return open.second.held; }));
}

int FakeHost::calls(HostCall call) const {
  auto it = counts_.find(call);
  return it == counts_.end() ? 0 : it->second;
}

// The count goes up first, so nth starts at 1 and failed calls count too. The change runs before
// the fault is looked up, so it can itself arrange a fault for this very call.
int FakeHost::injected(HostCall call) {
  int nth = ++counts_[call];
  if (auto change = changes_.find({call, nth}); change != changes_.end()) change->second();
  auto it = faults_.find({call, nth});
  if (it == faults_.end()) return 0;
  // The host retries an interrupted call, as the Linux host does: it goes through.
  if (it->second == EINTR) {
    note("interrupted, retried");
    return 0;
  }
  return it->second;
}

// Works on the text alone: "/a/./b/../c/" becomes "/a/c", ".." at the root is dropped, and an
// empty path gives the current directory. The trailing slash is lost, so a caller that cares about
// it must look at the path it was given.
std::string FakeHost::absolute(const std::string& path) const {
  std::string whole = path.starts_with('/') ? path : current_directory_ + "/" + path;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= whole.size()) {
    // With no further slash, find gives npos and min turns it into the length; start then becomes
    // length + 1, which ends the loop after the last part.
    std::size_t end = std::min(whole.find('/', start), whole.size());
    std::string part = whole.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& part : parts)
    out += "/" + part;
  return out.empty() ? "/" : out;
}

std::shared_ptr<FakeHost::Node> FakeHost::find(const std::string& path) const {
  auto it = nodes_.find(absolute(path));
  return it == nodes_.end() ? nullptr : it->second;
}

int FakeHost::parent_error(const std::string& path) const {
  std::string p = absolute(path);
  for (std::string dir = parent_of(p);; dir = parent_of(dir)) {
    auto node = find(dir);
    if (!node) return ENOENT;
    if (!node->directory) return ENOTDIR;
    if (dir == "/") return 0;
  }
}

// Numbers go up from 3 and are not reused, so a second close of a handle cannot hit a file opened
// later; close_file counts it in bad_closes_ instead.
HostHandle FakeHost::new_handle(std::shared_ptr<Node> node, HostAccess access,
                                const std::string& path) {
  HostHandle handle = next_handle_++;
  handles_[handle] = OpenFile{std::move(node), access, 0, absolute(path)};
  return handle;
}

// The size is recorded after the held output has been written, and even when no HeldOutput is
// registered, so output_at_waits_ gets one entry for each wait.
void FakeHost::write_out_held_output() {
  if (held_) held_->write_out();
  output_at_waits_.push_back(standard_output_.size());
}

HostResult<HostHandle> FakeHost::open_file(const std::string& path, HostAccess access) {
  return open_node(path, access, true);
}

HostResult<HostHandle> FakeHost::open_entry(const std::string& path, HostAccess access) {
  // An open like any other, counted and failed with them.
  return open_node(path, access, false);
}

HostResult<HostHandle> FakeHost::open_node(const std::string& path, HostAccess access,
                                           bool follow) {
  bool reading = access == HostAccess::read;
  std::string at = absolute(path);
  auto node = find(at);
  write_out_held_output();
  if (int error = injected(HostCall::open_file)) return {-1, error};
  if (int error = parent_error(at)) return {-1, error};
  // Only the path's last place is tested for a link. This comes before the test for a missing
  // node, so a loop gives ELOOP although it has no node; a link without a target that passes these
  // tests gets ENOENT below.
  if (auto link = links_.find(at); link != links_.end()) {
    if (!follow || link->second.loops) return {-1, ELOOP};
    // As the Linux host: another user's link in a directory others may write is not followed.
    if (!link->second.owned_by_user && link->second.directory_shared) {
      return {-1, kUntrustedEntry};
    }
  }
  if (!node) return {-1, ENOENT};
  // Tests the path as given, because absolute has removed the slash from `at`: opening "/a/f/"
  // fails if "/a/f" is a plain file.
  if (names_directory(path) && !node->directory) return {-1, ENOTDIR};
  // A directory may be opened for reading, but read_file on that handle gives EISDIR.
  if (node->directory && !reading) return {-1, EISDIR};
  HostHandle handle = new_handle(node, access, at);
  note("open " + at + (reading ? " read" : " write"));
  return {handle, 0};
}

HostResult<HostHandle> FakeHost::create_file(const std::string& path, unsigned permissions) {
  std::string at = absolute(path);
  write_out_held_output();
  if (int error = injected(HostCall::create_file)) return {-1, error};
  if (int error = parent_error(at)) return {-1, error};
  // Creation is exclusive. links_ is asked as well because a link without a target has no node,
  // yet its name is taken.
  if (find(at) || links_.count(at)) return {-1, EEXIST};
  // The parent check above has passed, so add_file makes no directories here, and the EEXIST test
  // keeps it from replacing a file.
  add_file(at, "");
  find(at)->permissions = permissions;
  note("create " + at);
  return {new_handle(find(at), HostAccess::write, at), 0};
}

HostResult<HostHandle> FakeHost::open_device(HostDevice device, int unit, HostAccess access) {
  write_out_held_output();
  if (int error = injected(HostCall::open_device)) return {-1, error};
  if (device != HostDevice::standard_output) {
    // Indexed by the numeric value of HostDevice, so the order here must match that enum. Printer
    // with unit 1 gives "/dev/printer1"; the keyboard takes no unit.
    const char* names[] = {"keyboard", "", "printer", "serial"};
    std::string path = std::string("/dev/") + names[static_cast<int>(device)];
    if (device != HostDevice::keyboard) path += std::to_string(unit);
    auto node = find(path);
    if (!node) return {-1, ENOENT};
    note("open device " + path);
    return {new_handle(node, access, path), 0};
  }
  // Each open gets a new node outside nodes_, which only marks the handle: write_file sends its
  // bytes to standard_output_, not to the node's data. The access asked for is ignored and the
  // handle is for writing.
  auto node = std::make_shared<Node>();
  node->character_device = true;
  node->standard_output = true;
  note("open standard output");
  return {new_handle(node, HostAccess::write, "(standard output)"), 0};
}

HostResult<std::size_t> FakeHost::read_file(HostHandle handle, char* into, std::size_t size) {
  if (int error = injected(HostCall::read_file)) return {0, error};
  auto it = handles_.find(handle);
  if (it == handles_.end() || it->second.access != HostAccess::read) return {0, EBADF};
  OpenFile& file = it->second;
  if (file.node->directory) return {0, EISDIR};
  if (file.node->character_device) write_out_held_output();
  // The least of the buffer size, the read limit and what is left: with 10 bytes of data, position
  // 8 and size 4, 2 bytes are read. At the end of the data the result is 0 without an error.
  std::size_t n =
      std::min({size, read_limit_,
                file.node->data.size() - std::min(file.position, file.node->data.size())});
  file.node->data.copy(into, n, file.position);
  file.position += n;
  return {n, 0};
}

HostResult<std::size_t> FakeHost::write_file(HostHandle handle, const char* bytes,
                                             std::size_t size) {
  // Taken before injected raises the count, hence the + 1. A fault planned for the same write
  // wins, as the function returns before the cut is applied.
  int nth = calls(HostCall::write_file) + 1;
  if (int error = injected(HostCall::write_file)) return {0, error};
  auto it = handles_.find(handle);
  if (it == handles_.end() || it->second.access != HostAccess::write) return {0, EBADF};
  OpenFile& file = it->second;
  // Output still held elsewhere goes out first, so it lands ahead of these bytes when both go to
  // standard output.
  if (file.node->character_device) write_out_held_output();
  std::size_t accepted = size;
  if (auto cut = short_writes_.find(nth); cut != short_writes_.end()) {
    accepted = std::min(accepted, cut->second);
  }
  // These bytes skip write_standard_output, so they are neither held back for a redirected stream
  // nor listed in standard_output_writes_.
  if (file.node->standard_output) {
    standard_output_.append(bytes, accepted);
  } else if (file.node->character_device) {
    file.node->data.append(bytes, accepted);
  } else {
    std::string& data = file.node->data;
    // The position can lie past the end, since truncate_file leaves it alone. After 5 bytes
    // written, a truncate and 3 more, the file has 5 zero bytes and then the 3.
    if (data.size() < file.position) data.resize(file.position);
    // Overwrites what is there and grows the file with the rest: "XYZ" at position 4 of "abcdef"
    // replaces 2 characters and gives "abcdXYZ".
    data.replace(file.position, std::min(accepted, data.size() - file.position), bytes, accepted);
    file.position += accepted;
  }
  note("write " + file.path + " " + std::to_string(accepted) + "/" + std::to_string(size));
  return {accepted, 0};
}

HostResult<> FakeHost::truncate_file(HostHandle handle) {
  if (int error = injected(HostCall::truncate_file)) return {{}, error};
  auto it = handles_.find(handle);
  if (it == handles_.end() || it->second.access != HostAccess::write) return {{}, EBADF};
  // On a character device the call succeeds and is logged, but the data stays.
  if (!it->second.node->character_device) it->second.node->data.clear();
  note("truncate " + it->second.path);
  return {};
}

// The injected error is only returned at the end, so the handle is given up all the same. A handle
// that is not open gives EBADF whatever was injected.
HostResult<> FakeHost::close_file(HostHandle handle) {
  int error = injected(HostCall::close_file);
  auto it = handles_.find(handle);
  if (it == handles_.end()) {
    ++bad_closes_;
    return {{}, EBADF};
  }
  // Raw mode belongs to the handle number, so closing a copy made by hold_file does not log the
  // settings going back.
  if (raw_handles_.erase(handle)) note("settings back " + it->second.path);
  if (!it->second.held) note("close " + it->second.path);
  handles_.erase(it);  // given up even when the close reports an error, as on Linux
  return {{}, error};
}

HostResult<HostFileInfo> FakeHost::file_info(HostHandle handle) {
  if (int error = injected(HostCall::file_info)) return {{}, error};
  auto it = handles_.find(handle);
  if (it == handles_.end()) return {{}, EBADF};
  return {info_of(*it->second.node), 0};
}

HostResult<> FakeHost::lock_file(HostHandle handle) {
  if (int error = injected(HostCall::lock_file)) return {{}, error};
  auto it = handles_.find(handle);
  if (it == handles_.end()) return {{}, EBADF};
  // Compares nodes, not paths, so a file locked elsewhere is locked under its other names too.
  // Locks taken through this call are only logged and do not conflict with each other.
  if (locked_elsewhere_.count(it->second.node)) return {{}, EWOULDBLOCK};
  note("lock " + it->second.path);
  return {};
}

HostResult<> FakeHost::switch_to_raw_mode(HostHandle handle) {
  if (int error = injected(HostCall::switch_to_raw_mode)) return {{}, error};
  auto it = handles_.find(handle);
  if (it == handles_.end() || !it->second.node->terminal) return {{}, ENOTTY};
  note("raw " + it->second.path);
  raw_handles_.insert(handle);
  return {};
}

HostResult<std::string> FakeHost::current_directory() {
  if (int error = injected(HostCall::current_directory)) return {"", error};
  return {current_directory_, 0};
}

// The copy shares the node but has its own position from here on. It outlives the first handle, is
// counted by held_handles rather than open_handles, and is closed without a "close" entry in the
// log.
HostResult<HostHandle> FakeHost::hold_file(HostHandle handle) {
  if (int error = injected(HostCall::hold_file)) return {-1, error};
  auto it = handles_.find(handle);
  if (it == handles_.end()) return {-1, EBADF};
  OpenFile held = it->second;
  held.held = true;
  HostHandle second = next_handle_++;
  handles_[second] = std::move(held);
  return {second, 0};
}

// A symbolic link gives its target's details, as both names lead to one Node. A link without a
// target gives ENOENT here, whereas find_entry finds its name.
HostResult<HostFileInfo> FakeHost::file_at(const std::string& path) {
  if (int error = injected(HostCall::file_at)) return {{}, error};
  std::string at = absolute(path);
  if (int error = parent_error(at)) return {{}, error};
  auto node = find(at);
  if (!node) return {{}, ENOENT};
  return {info_of(*node), 0};
}

std::optional<HostFileInfo> FakeHost::standard_stream_file(StandardStream stream) {
  const auto& file = stream_files_[static_cast<int>(stream)];
  if (!file) return std::nullopt;
  return info_of(*file);
}

HostResult<> FakeHost::find_entry(const std::string& path) {
  if (int error = injected(HostCall::find_entry)) return {{}, error};
  std::string at = absolute(path);
  if (int error = parent_error(at)) return {{}, error};
  if (!find(at) && !links_.count(at)) return {{}, ENOENT};
  return {};
}

HostResult<std::vector<std::string>> FakeHost::list_directory(const std::string& path) {
  if (int error = injected(HostCall::list_directory)) return {{}, error};
  std::string dir = absolute(path);
  auto node = find(dir);
  if (!node) return {{}, ENOENT};
  if (!node->directory) return {{}, ENOTDIR};
  std::vector<std::pair<std::uint64_t, std::string>> entries;
  std::string prefix = dir == "/" ? "/" : dir + "/";
  for (const auto& [p, n] : nodes_) {
    // Keeps direct children only. For "/a" the prefix is "/a/", so "/a/b" is taken, while "/ab"
    // and "/a/b/c" are not; the size test leaves out the root itself.
    if (p.size() > prefix.size() && p.compare(0, prefix.size(), prefix) == 0 &&
        p.find('/', prefix.size()) == std::string::npos) {
      entries.emplace_back(n->inode, p.substr(prefix.size()));
    }
  }
  // Sorts by inode, then by name, so names that share a node stand together.
  std::sort(entries.begin(), entries.end());
  std::vector<std::string> names;
  for (auto& [inode, name] : entries)
    names.push_back(std::move(name));
  return {std::move(names), 0};
}

// Held output ends up in standard_output_ too, not in the data of the file the stream is
// redirected to.
void FakeHost::write_standard_output(std::string_view bytes) {
  if (stream_shut_[0]) return;
  // As the Linux host: a standard output on disk gets nothing until the process ends.
  if (stream_files_[0] && !streams_released_) {
    held_output_ += bytes;
    return;
  }
  standard_output_ += bytes;
  standard_output_writes_.push_back(bytes.size());
}

// All that was held counts as one write, and is dropped if the stream has been shut. A second call
// adds nothing, so end_process may follow an earlier release. The loss returned is the one a test
// has set, not a computed one.
StreamLoss FakeHost::release_standard_streams() {
  if (!stream_shut_[0] && !held_output_.empty()) {
    standard_output_ += held_output_;
    standard_output_writes_.push_back(held_output_.size());
  }
  held_output_.clear();
  streams_released_ = true;  // from now on written at once
  return output_loss_;
}

// Throwing brings control back to the test with the status; the streams are released first so that
// the output is complete by then.
void FakeHost::end_process(int status) {
  release_standard_streams();
  throw ProcessEnd{status};
}

// Also makes standard output a terminal, but leaves standard input as it was. A later
// set_terminals overrides the former.
void FakeHost::set_terminal(TerminalSize size, std::string cursor_answer, bool utf8) {
  stdout_is_terminal_ = true;
  terminal_size_ = size;
  cursor_answer_ = std::move(cursor_answer);
  utf8_ = utf8;
}

// Returns at once; the pause is only logged.
void FakeHost::wait_for_key(int pause_ms) {
  write_out_held_output();
  ++keys_waited_for_;
  note("wait for key after " + std::to_string(pause_ms) + " ms");
}

std::unique_ptr<TerminalCodes> FakeHost::terminal_codes() {
  if (codes_) return codes_();
  return std::make_unique<AnsiCodes>();
}

// Gives one string per character, in order, and "" for one the locale lacks. Characters set by a
// test come first, even over ASCII; otherwise 32 to 126 stand for themselves, so U'A' gives "A".
std::vector<std::string> FakeHost::in_locale(std::span<const char32_t> characters) {
  std::vector<std::string> out;
  for (char32_t c : characters) {
    auto it = locale_characters_.find(c);
    if (it != locale_characters_.end()) {
      out.push_back(it->second);
    } else {
      out.push_back(c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "");
    }
  }
  return out;
}

void FakeHost::take_terminal() {
  terminal_taken_ = true;
  note("terminal taken");
}

void FakeHost::give_terminal_back() {
  terminal_taken_ = false;
  note("terminal given back");
}

// The new size shows at once, while the event stays set until terminal_events takes it and clears
// it.
void FakeHost::resize_terminal(TerminalSize size) {
  terminal_size_ = size;
  events_.resized = true;
}

// Does not wait: the timeout is only kept for the test to read, and queries pile up in one string.
// The parameter `find` hides the member of that name; it picks a span of the prepared answer, so
// position 2 and length 2 in "ab12cd" give "12", and no span gives "".
std::string FakeHost::ask_terminal(std::string_view query, FindAnswer find, int timeout_ms) {
  terminal_queries_ += query;
  query_timeout_ms_ = timeout_ms;
  std::optional<AnswerSpan> span = find(cursor_answer_);
  return span ? cursor_answer_.substr(span->at, span->length) : "";
}

}  // namespace velko
