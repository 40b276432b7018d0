// A run of root's in a directory that another user owns or may write, as a BBS's nightly job
// runs: nothing that user could have planted there (a link, a file, a FIFO, a swap made while
// the run goes on) leads the run to read, write or wait on anything else. The other user is
// nobody (65534); root makes its links and files and hands them over with lchown and chown, so
// that nobody need not be able to run a program here.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/fifo.h"
#include "velko_process.h"

namespace velko::e2e {
namespace {

constexpr uid_t kNobody = 65534;

const std::string kLog = "Z upper one\r\nz lower one\r\n9 both\r\n";
const std::string kUpper = "Z upper one\r\n9 both\r\n";
const std::string kLower = "z lower one\r\n9 both\r\n";
const std::string kPrecious = "root's own\r\n";

// A scratch directory holding `shared`, a directory of `owner` with `mode`, and a file
// `victim` that only root may read and write.
struct SharedScene {
  ScratchDirectory scratch;
  std::string shared = scratch / "shared";
  std::string victim = scratch / "victim";

  explicit SharedScene(mode_t mode = 0777, uid_t owner = 0) {
    ::chmod(scratch.path().c_str(), 0711);
    EXPECT_EQ(::mkdir(shared.c_str(), 0755), 0);
    EXPECT_EQ(::chown(shared.c_str(), owner, kNobody), 0);
    EXPECT_EQ(::chmod(shared.c_str(), mode), 0);
    scratch.write("victim", kPrecious);
    ::chmod(victim.c_str(), 0600);
  }
  // A symbolic link at `at` to `target`, made by `owner`.
  void link(const std::string& target, const std::string& at, uid_t owner = kNobody) const {
    EXPECT_EQ(::symlink(target.c_str(), at.c_str()), 0) << at;
    EXPECT_EQ(::lchown(at.c_str(), owner, owner), 0);
  }
  std::string victim_now() const { return scratch.read("victim").value_or(""); }
};

bool names_nobody(const Finished& run) {
  return run.errors.find("(uid 65534)") != std::string::npos &&
         run.errors.find("run-time error 75") != std::string::npos;
}

#define SKIP_UNLESS_ROOT() \
  if (::geteuid() != 0) GTEST_SKIP() << "making another user's files needs root"

// Every link on the way is judged, the log's and the directories' too, and a link that another
// link leads to as well as the first.
TEST(SharedDirectory, NoLinkOfAnotherUsersIsFollowedWhereTheyMayWrite) {
  SKIP_UNLESS_ROOT();
  struct {
    const char* what;
    // Makes the scene's entries; the run is in `shared` on LOG.1.
    void (*make)(const SharedScene&);
  } const rows[] = {
      {"the upper file, in a directory of theirs",
       [](const SharedScene& s) { s.link(s.victim, s.shared + "/LOG.1U"); }},
      {"the log, copied into outputs they may read",
       [](const SharedScene& s) {
         ::unlink((s.shared + "/LOG.1").c_str());
         s.link(s.victim, s.shared + "/LOG.1");
       }},
      {"at the end of root's own link into a shared directory",
       [](const SharedScene& s) {
         ::mkdir((s.scratch / "tmp").c_str(), 0700);
         ::chmod((s.scratch / "tmp").c_str(), 01777);
         s.link(s.victim, s.scratch / "tmp/planted");
         s.link(s.scratch / "tmp/planted", s.shared + "/LOG.1U", 0);
       }},
      {"a directory on the way",
       [](const SharedScene& s) {
         s.link(s.scratch.path(), s.shared + "/up");
         s.link("up/victim", s.shared + "/LOG.1D", 0);
       }},
  };
  for (mode_t mode : {0777, 0755}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.what) + (mode == 0755 ? ", nobody's 755 directory" : ", 777"));
      SharedScene scene(mode, mode == 0755 ? kNobody : 0);
      scene.scratch.write("shared/LOG.1", kLog);
      row.make(scene);
      Finished run = run_velko(scene.shared, {"LOG.1"});
      EXPECT_EQ(run.status, 75) << run.errors;
      EXPECT_TRUE(names_nobody(run)) << run.errors;
      EXPECT_EQ(scene.victim_now(), kPrecious);
      EXPECT_NE(scene.scratch.read("shared/LOG.1U").value_or(""), kPrecious);
      EXPECT_NE(scene.scratch.read("shared/LOG.1D").value_or(""), kPrecious);
    }
  }
}

// The link the run judges is the one it follows: swapped many times a second between root's
// own link, which may be followed, and nobody's, which may not, it never leads to the victim.
TEST(SharedDirectory, ALinkSwappedWhileTheRunJudgesItIsNeverFollowed) {
  SKIP_UNLESS_ROOT();
  SharedScene scene;
  scene.scratch.write("shared/LOG.1", kLog);
  scene.scratch.write("harmless", "");
  scene.link(scene.scratch / "harmless", scene.shared + "/trusted", 0);
  scene.link(scene.victim, scene.shared + "/planted");
  std::atomic<bool> done = false;
  std::thread swapper([&] {
    std::string upper = scene.shared + "/LOG.1U", trusted = scene.shared + "/trusted",
                planted = scene.shared + "/planted";
    // Each round puts one link in the output's place and takes it back.
    while (!done) {
      ::rename(trusted.c_str(), upper.c_str());
      ::rename(upper.c_str(), trusted.c_str());
      ::rename(planted.c_str(), upper.c_str());
      ::rename(upper.c_str(), planted.c_str());
      // Room for the tests that run beside this one.
      std::this_thread::yield();
    }
  });
  int runs = 0, refused = 0;
  for (; runs < 200 && scene.victim_now() == kPrecious; ++runs) {
    Finished run = run_velko(scene.shared, {"LOG.1"});
    // The output may vanish between the run's open and its look: 67, as for any output gone.
    EXPECT_TRUE(run.status == 0 || run.status == 67 || run.status == 75)
        << "status " << run.status << ": " << run.errors;
    refused += run.status == 75;
  }
  done = true;
  swapper.join();
  EXPECT_EQ(scene.victim_now(), kPrecious)
      << "written through nobody's link in run " << runs << ", after " << refused << " refused";
}

// An output that nobody made beforehand is neither written (its items would be theirs to read)
// nor waited on (a FIFO there would hang the run for good), and nothing is cut.
TEST(SharedDirectory, AnOutputOfAnotherUsersIsRefusedBeforeAnythingIsCutOrWaitedOn) {
  SKIP_UNLESS_ROOT();
  struct {
    const char* what;
    bool fifo;
  } const rows[] = {{"a file of nobody's", false}, {"a FIFO", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    SharedScene scene;
    scene.scratch.write("shared/LOG.1", kLog);
    std::string upper = scene.shared + "/LOG.1U";
    if (row.fifo) {
      ASSERT_EQ(::mkfifo(upper.c_str(), 0666), 0);
    } else {
      scene.scratch.write("shared/LOG.1U", "theirs\r\n");
      ::chmod(upper.c_str(), 0666);
    }
    ASSERT_EQ(::chown(upper.c_str(), row.fifo ? 0 : kNobody, kNobody), 0);
    StartedRun started(scene.shared, {"LOG.1"});
    int status = started.wait(5000);
    EXPECT_EQ(status, 75) << "1000: waited on the FIFO";
    if (!row.fifo) {
      EXPECT_EQ(scene.scratch.read("shared/LOG.1U"), "theirs\r\n");
    }
  }
}

// The run's working directory renamed, and nobody's link put in its place, over and over while
// the run opens its files: they are opened where the run is, never where the name of its
// directory leads at that moment.
TEST(SharedDirectory, TheWorkingDirectorySwappedForALinkKeepsTheRunInIt) {
  SKIP_UNLESS_ROOT();
  SharedScene scene;
  std::string work = scene.shared + "/work", moved = scene.shared + "/moved",
              planted = scene.shared + "/planted";
  ASSERT_EQ(::mkdir(work.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((scene.scratch / "elsewhere").c_str(), 0755), 0);
  scene.link(scene.scratch / "elsewhere", planted);
  scene.scratch.write("shared/work/LOG.1", kLog);
  // Each run starts in the directory itself, whatever its name is at that moment.
  int directory = ::open(work.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  std::string start = "/proc/self/fd/" + std::to_string(directory);
  std::atomic<bool> done = false;
  std::thread swapper([&] {
    while (!done) {
      ::rename(work.c_str(), moved.c_str());
      ::rename(planted.c_str(), work.c_str());
      ::rename(work.c_str(), planted.c_str());
      ::rename(moved.c_str(), work.c_str());
      std::this_thread::yield();
    }
  });
  auto nothing_elsewhere = [&] { return std::filesystem::is_empty(scene.scratch / "elsewhere"); };
  int rounds = 0;
  for (; rounds < 500 && nothing_elsewhere(); ++rounds)
    run_velko(start, {"LOG.1"});
  done = true;
  swapper.join();
  ::close(directory);
  EXPECT_TRUE(nothing_elsewhere()) << "written there in run " << rounds;
  EXPECT_EQ(scene.scratch.read("shared/work/LOG.1U"), kUpper);
}

// A lock is taken only by whoever may write the file: nobody, who may read an output, cannot
// keep the run from it by locking it.
TEST(SharedDirectory, AReadersLockKeepsNoRunOut) {
  ScratchDirectory scratch;
  scratch.write("LOG.1", kLog);
  scratch.write("LOG.1U", "old\r\n");
  ::chmod((scratch / "LOG.1U").c_str(), 0644);
  int reader = ::open((scratch / "LOG.1U").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  struct flock read_lock {};
  read_lock.l_type = F_RDLCK;
  for (bool by_flock : {true, false}) {
    SCOPED_TRACE(by_flock ? "flock" : "a read lock");
    if (by_flock) {
      ASSERT_EQ(::flock(reader, LOCK_EX | LOCK_NB), 0);
    } else {
      ASSERT_EQ(::flock(reader, LOCK_UN), 0);
      ASSERT_EQ(::fcntl(reader, F_OFD_SETLK, &read_lock), 0);
    }
    Finished run = run_velko(scratch.path(), {"LOG.1"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(scratch.read("LOG.1U"), kUpper);
  }
  ::close(reader);
}

}  // namespace
}  // namespace velko::e2e
