// The Linux host against the real system: real files in a scratch directory, the errors
// the system reports, and a read interrupted by a signal.

#include "host/linux_host.h"
#include "host/terminfo_codes.h"
#include "support/fifo.h"
#include "support/sleep.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace velko {
namespace {

namespace fs = std::filesystem;

class LinuxHostTest : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/velko-host-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string at(const std::string& name) const { return (dir_ / name).string(); }

  char* argv_[2] = {const_cast<char*>("velko"), nullptr};
  LinuxHost host_{1, argv_};
  fs::path dir_;
};

TEST_F(LinuxHostTest, ReportsTheSystemsErrors) {
  fs::create_directory(dir_ / "sub");
  std::ofstream(at("file")) << "x";
  EXPECT_EQ(host_.open_file(at("missing"), HostAccess::read).error, ENOENT);
  EXPECT_EQ(host_.open_file(at("file/inside"), HostAccess::read).error, ENOTDIR);
  EXPECT_EQ(host_.open_file(at("sub"), HostAccess::write).error, EISDIR);
  EXPECT_EQ(host_.create_file(at("file"), 0666).error, EEXIST);
  EXPECT_EQ(host_.list_directory(at("missing")).error, ENOENT);

  HostResult<HostHandle> full = host_.open_file("/dev/full", HostAccess::write);
  ASSERT_TRUE(full.ok());
  HostResult<std::size_t> write = host_.write_file(full.value, "abc", 3);
  EXPECT_EQ(write.value, 0u);
  EXPECT_EQ(write.error, ENOSPC);
  EXPECT_TRUE(host_.close_file(full.value).ok());
}

TEST_F(LinuxHostTest, FindsEntriesAndLinksWhereverTheyLead) {
  std::ofstream(at("file")) << "x";
  fs::create_symlink(at("missing"), at("dangling"));
  EXPECT_EQ(host_.find_entry(at("file")).error, 0);
  EXPECT_EQ(host_.find_entry(at("dangling")).error, 0);
  EXPECT_EQ(host_.find_entry(at("missing")).error, ENOENT);
  EXPECT_EQ(host_.find_entry(at("file/inside")).error, ENOTDIR);
  EXPECT_EQ(host_.find_entry(at(std::string(300, 'n'))).error, ENAMETOOLONG);
}

// An open of the entry itself answers what a look at it asks, and opens a file that is there.
TEST_F(LinuxHostTest, OpensAnEntryItselfAndRefusesALinkInItsPlace) {
  std::ofstream(at("file")) << "x";
  fs::create_symlink(at("file"), at("link"));
  fs::create_symlink(at("missing"), at("dangling"));
  HostResult<HostHandle> file = host_.open_entry(at("file"), HostAccess::read);
  ASSERT_TRUE(file.ok());
  EXPECT_TRUE(host_.close_file(file.value).ok());
  EXPECT_EQ(host_.open_entry(at("link"), HostAccess::read).error, ELOOP);
  EXPECT_EQ(host_.open_entry(at("dangling"), HostAccess::write).error, ELOOP);
  EXPECT_EQ(host_.open_entry(at("missing"), HostAccess::write).error, ENOENT);
  EXPECT_EQ(host_.open_entry(at("file/inside"), HostAccess::read).error, ENOTDIR);
  EXPECT_FALSE(fs::exists(at("missing")));
}

bool tinfo_loaded() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libtinfo") != std::string::npos) return true;
  }
  return false;
}

// libtinfo is loaded when a terminal's entry is first needed, and then the entry is read: the
// linux entry hides the cursor in a way of its own, which the ANSI codes do not.
TEST(Terminfo, IsLoadedWhenATerminalFirstNeedsItsEntry) {
  EXPECT_FALSE(tinfo_loaded()) << "loaded before any terminal needed it";
  std::unique_ptr<TerminalCodes> codes = terminfo_codes(STDERR_FILENO, "linux");
  ASSERT_NE(codes, nullptr);
  EXPECT_EQ(codes->hide_cursor(), "\033[?25l\033[?1c");
  EXPECT_TRUE(tinfo_loaded());
  EXPECT_EQ(terminfo_codes(STDERR_FILENO, "no-such-terminal-kind"), nullptr);
}

TEST_F(LinuxHostTest, WritesReadsAndCutsFiles) {
  HostResult<HostHandle> created = host_.create_file(at("new"), 0666);
  ASSERT_TRUE(created.ok());
  EXPECT_EQ(host_.write_file(created.value, "hello", 5).value, 5u);
  EXPECT_TRUE(host_.close_file(created.value).ok());

  HostResult<HostHandle> out = host_.open_file(at("new"), HostAccess::write);
  ASSERT_TRUE(out.ok());
  EXPECT_TRUE(host_.truncate_file(out.value).ok());
  EXPECT_EQ(host_.write_file(out.value, "bye", 3).value, 3u);
  host_.close_file(out.value);

  HostResult<HostHandle> in = host_.open_file(at("new"), HostAccess::read);
  ASSERT_TRUE(in.ok());
  char bytes[16];
  HostResult<std::size_t> read = host_.read_file(in.value, bytes, sizeof bytes);
  EXPECT_EQ(std::string(bytes, read.value), "bye");
  EXPECT_EQ(host_.read_file(in.value, bytes, sizeof bytes).value, 0u);
  host_.close_file(in.value);
}

TEST_F(LinuxHostTest, TellsFilesDirectoriesAndStreamsApart) {
  std::ofstream(at("file")) << "x";
  fs::create_hard_link(at("file"), at("link"));
  ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
  auto info = [&](const std::string& path) {
    HostResult<HostHandle> h = host_.open_file(path, HostAccess::read);
    EXPECT_TRUE(h.ok()) << path;
    HostFileInfo i = host_.file_info(h.value).value;
    host_.close_file(h.value);
    return i;
  };
  HostFileInfo file = info(at("file")), link = info(at("link")), dir = info(dir_.string());
  EXPECT_FALSE(file.is_directory || file.is_character_device);
  EXPECT_EQ(std::pair(file.device, file.inode), std::pair(link.device, link.inode));
  EXPECT_TRUE(dir.is_directory);
  EXPECT_TRUE(info("/dev/null").is_character_device);
  int writer = ::open(at("fifo").c_str(), O_RDWR);  // keeps the FIFO's other end open
  EXPECT_TRUE(info(at("fifo")).is_character_device);
  ::close(writer);

  HostResult<HostHandle> open = host_.open_file(at("file"), HostAccess::read);
  auto names = host_.list_directory(dir_.string()).value;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"fifo", "file", "link"}));
  // The listing's descriptor is gone: a handle that takes its number is what it is.
  HostResult<HostHandle> held = host_.hold_file(open.value);
  EXPECT_FALSE(host_.file_info(held.value).value.is_directory);
  host_.close_file(held.value);
  host_.close_file(open.value);
}

TEST_F(LinuxHostTest, AnInterruptedReadIsRetried) {
  ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
  // A handler without SA_RESTART makes the blocked read fail with EINTR.
  struct sigaction action {
  }, saved{};
  action.sa_handler = [](int) {};
  ::sigaction(SIGALRM, &action, &saved);
  std::thread writer([&] {
    int fd = test_support::open_fifo_for_writing(at("fifo"));
    if (fd < 0) return;
    test_support::sleep_ms(300);
    ssize_t written = ::write(fd, "late", 4);
    (void)written;
    ::close(fd);
  });
  HostResult<HostHandle> in = host_.open_file(at("fifo"), HostAccess::read);
  ASSERT_TRUE(in.ok());
  itimerval alarm{{0, 0}, {0, 50000}};  // 50 ms into the read
  ::setitimer(ITIMER_REAL, &alarm, nullptr);
  char bytes[8];
  HostResult<std::size_t> read = host_.read_file(in.value, bytes, sizeof bytes);
  writer.join();
  ::sigaction(SIGALRM, &saved, nullptr);
  EXPECT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(std::string(bytes, read.value), "late");
  host_.close_file(in.value);
}

TEST_F(LinuxHostTest, KnowsTheCurrentDirectory) {
  fs::path before = fs::current_path();
  // A short path, and one longer than the buffer most paths fit in.
  fs::path deep = dir_;
  for (int i = 0; i < 12; ++i)
    deep /= std::string(40, static_cast<char>('a' + i));
  fs::create_directories(deep);
  for (const fs::path& path : {dir_, deep}) {
    fs::current_path(path);
    EXPECT_EQ(host_.current_directory().value, fs::canonical(path).string());
  }
  // One that was removed has no path any more: not even the root is the answer.
  fs::create_directory(dir_ / "gone");
  fs::current_path(dir_ / "gone");
  fs::remove(dir_ / "gone");
  EXPECT_EQ(host_.current_directory().error, ENOENT);
  fs::current_path(before);
}

TEST_F(LinuxHostTest, FindsAnEnvironmentEntryByItsWholeName) {
  ::setenv("VELKO_TEST_ENTRY", " a value=with an equals sign", 1);
  ::setenv("VELKO_TEST_ENTRY_LONGER", "another", 1);
  ::setenv("VELKO_TEST_EMPTY", "", 1);
  EXPECT_EQ(host_.environment_value("VELKO_TEST_ENTRY"), " a value=with an equals sign");
  EXPECT_EQ(host_.environment_value("VELKO_TEST_ENTRY_LONGER"), "another");
  EXPECT_EQ(host_.environment_value("VELKO_TEST_EMPTY"), "");
  // A name is never found by a part of it, nor by the start of a longer one.
  EXPECT_EQ(host_.environment_value("VELKO_TEST_ENTR"), std::nullopt);
  EXPECT_EQ(host_.environment_value("VELKO_TEST_ENTRY_LONGER_STILL"), std::nullopt);
  EXPECT_EQ(host_.environment_value("velko_test_entry"), std::nullopt);
  for (const char* name : {"VELKO_TEST_ENTRY", "VELKO_TEST_ENTRY_LONGER", "VELKO_TEST_EMPTY"})
    ::unsetenv(name);
}

TEST_F(LinuxHostTest, LinksAreToldApartAndLocksAreExclusive) {
  std::ofstream(at("file")) << "x";
  fs::create_symlink(at("file"), at("link"));
  fs::create_symlink(at("loop"), at("loop"));
  EXPECT_EQ(host_.open_entry(at("link"), HostAccess::write).error, ELOOP);
  EXPECT_EQ(host_.open_entry(at("loop"), HostAccess::write).error, ELOOP);
  EXPECT_EQ(host_.open_file(at("loop"), HostAccess::write).error, ELOOP);
  EXPECT_EQ(host_.find_entry(at("link")).error, 0);
  HostResult<HostFileInfo> file = host_.file_at(at("file"));
  HostResult<HostFileInfo> through = host_.file_at(at("link"));
  EXPECT_TRUE(file.ok() && through.ok() && file.value.inode == through.value.inode);

  HostResult<HostHandle> first = host_.open_entry(at("file"), HostAccess::write);
  HostResult<HostHandle> second = host_.open_file(at("link"), HostAccess::write);
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_TRUE(host_.lock_file(first.value).ok());
  EXPECT_EQ(host_.lock_file(second.value).error, EWOULDBLOCK);
  HostResult<HostHandle> held = host_.hold_file(first.value);
  ASSERT_TRUE(held.ok());
  host_.close_file(first.value);
  EXPECT_EQ(host_.lock_file(second.value).error, EWOULDBLOCK) << "the held handle keeps it";
  host_.close_file(held.value);
  EXPECT_TRUE(host_.lock_file(second.value).ok()) << "a lock goes with its open file";
  host_.close_file(second.value);

  // A reader's lock is no writer's: the file is written unlocked rather than refused.
  int reader = ::open(at("file").c_str(), O_RDONLY | O_CLOEXEC);
  struct flock shared_lock {};
  shared_lock.l_type = F_RDLCK;
  ASSERT_EQ(::fcntl(reader, F_OFD_SETLK, &shared_lock), 0);
  HostResult<HostHandle> third = host_.open_file(at("file"), HostAccess::write);
  EXPECT_EQ(host_.lock_file(third.value).error, ENOLCK);
  host_.close_file(third.value);
  ::close(reader);
}

// Names relative to the working directory are found from it, whatever path leads there now.
TEST_F(LinuxHostTest, RelativeNamesStartAtTheWorkingDirectory) {
  fs::create_directory(dir_ / "work");
  std::ofstream(at("work/file")) << "x";
  fs::path before = fs::current_path();
  fs::current_path(dir_ / "work");
  fs::rename(dir_ / "work", dir_ / "moved");
  EXPECT_TRUE(host_.file_at("file").ok());
  EXPECT_TRUE(host_.file_at("../moved/file").ok());
  EXPECT_EQ(host_.file_at(at("work/file")).error, ENOENT);
  fs::current_path(before);
}

// What the system says of each step of a walk, as it would say it of the path handed whole.
TEST_F(LinuxHostTest, EachStepOfAWalkFailsAsTheSystemWould) {
  std::ofstream(at("file")) << "x";
  fs::create_symlink("missing/further", at("dangling"));
  fs::create_symlink(std::string(4000, 'a'), at("long"));  // a component too long
  fs::create_symlink(at("file"), at("link0"));
  for (int i = 1; i <= 40; ++i)
    fs::create_symlink(at("link" + std::to_string(i - 1)), at("link" + std::to_string(i)));
  struct {
    const char* path;
    int error;
  } const rows[] = {
      {"file/inside", ENOTDIR}, {"file/", ENOTDIR},  {"dangling/x", ENOENT}, {"dangling", ENOENT},
      {"long", ENAMETOOLONG},   {"link39", 0},  // forty links, as many as the system follows
      {"link40", ELOOP},        {"link40/x", ELOOP},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    HostResult<HostHandle> opened = host_.open_file(at(row.path), HostAccess::read);
    EXPECT_EQ(opened.error, row.error);
    int whole = ::open(at(row.path).c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(whole < 0 ? errno : 0, row.error) << "the system's own answer";
    if (opened.ok()) host_.close_file(opened.value);
    if (whole >= 0) ::close(whole);
  }
  EXPECT_EQ(host_.list_directory(at("file")).error, ENOTDIR);
  EXPECT_EQ(host_.find_entry(at("dangling")).error, 0) << "a link is an entry";
  EXPECT_EQ(host_.create_file(at("dangling"), 0666).error, EEXIST) << "nothing made through it";
}

// Another user's link in a directory others may write is refused, saying whose it is; the
// run's own links, and links in a directory only its owner may write, are followed.
TEST_F(LinuxHostTest, AnotherUsersLinkIsFollowedOnlyWhereNobodyElseMayWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "making another user's link needs root";
  std::ofstream(at("file")) << "x";
  fs::create_directory(dir_ / "shared");
  fs::create_symlink(at("file"), at("shared/theirs"));
  fs::create_symlink(at("file"), at("shared/mine"));
  ASSERT_EQ(::lchown(at("shared/theirs").c_str(), 65534, 65534), 0);
  ::chmod(at("shared").c_str(), 0755);
  EXPECT_TRUE(host_.file_at(at("shared/theirs")).ok()) << "only root may write the directory";
  ::chmod(at("shared").c_str(), 0777);
  for (const char* name : {"shared/theirs", "shared/theirs/", "shared/theirs/.."}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(host_.open_file(at(name), HostAccess::read).error, kUntrustedEntry);
    EXPECT_NE(host_.refusal().find("uid 65534"), std::string_view::npos) << host_.refusal();
  }
  EXPECT_EQ(host_.file_at(at("shared/theirs")).error, kUntrustedEntry);
  EXPECT_EQ(host_.list_directory(at("shared/theirs/..")).error, kUntrustedEntry);
  EXPECT_TRUE(host_.open_file(at("shared/mine"), HostAccess::read).ok());

  // An existing file of theirs, or a FIFO, is not opened for writing there, nor waited on.
  std::ofstream(at("shared/their-file")) << "x";
  ASSERT_EQ(::chown(at("shared/their-file").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::mkfifo(at("shared/fifo").c_str(), 0666), 0);
  EXPECT_EQ(host_.open_file(at("shared/their-file"), HostAccess::write).error, kUntrustedEntry);
  EXPECT_EQ(host_.open_file(at("shared/fifo"), HostAccess::write).error, kUntrustedEntry);
  EXPECT_TRUE(host_.open_file(at("shared/their-file"), HostAccess::read).ok());

  // The run's own file there is written, and so is the file its own link there leads to.
  std::ofstream(at("shared/my-file")) << "x";
  for (const char* name : {"shared/my-file", "shared/mine"}) {
    SCOPED_TRACE(name);
    HostResult<HostHandle> output = host_.open_file(at(name), HostAccess::write);
    EXPECT_TRUE(output.ok()) << output.error;
    if (output.ok()) host_.close_file(output.value);
  }
}

}  // namespace
}  // namespace velko
