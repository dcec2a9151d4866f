/*
 * Tests DosFileSystem in a scratch directory under /tmp, which each test makes its working
 * directory. Covers how DOS names reach host files: upper case, 8.3 aliases of long host names,
 * wildcards, drive letters and devices. Also covers what inputPresent answers, and which Failure
 * code each refusal in openInput and openReport raises. Cases that need dropped privileges,
 * used-up descriptors, resource limits or private mounts run in a forked child through
 * failureInChild, which turns the child's Failure code into its exit status. LockHolder holds a
 * record lock from another process. fs() builds the object on first use.
 */
#include "platform/file_system/dos_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "base/failure.h"

namespace kelvo {
namespace {

// Kept apart from the codes the tests expect and from 253 and 252, which failureInChild uses for
// other exceptions and abnormal ends.
constexpr int SKIPPED = 254;  // a child could not set up what the test needs

// The mode is set after the content is written, so a mode such as 0000 or 0444 does not stop the
// write, and chmod ignores the umask.
void writeFile(const std::string& path, std::string_view content, mode_t mode = 0644) {
  std::ofstream(path, std::ios::binary) << content;
  chmod(path.c_str(), mode);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// lstat counts a dangling symlink as existing, so a check can see whether its target was made.
bool exists(const std::string& path) {
  struct stat node;
  return lstat(path.c_str(), &node) == 0;
}

// Gives the code of a raised Failure, or 0; any other exception passes through.
template <class Action>
int failureOf(Action&& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.code;
  }
  return 0;
}

// Reads in 512-byte blocks until read gives 0.
std::string readAll(ByteSource& source) {
  std::string text;
  char block[512];
  while (const size_t n = source.read(block, sizeof block)) text.append(block, n);
  return text;
}

// The close is needed for the last partial block to reach the file.
void writeReport(DosFileSystem& fs, std::string_view target, std::string_view text) {
  std::unique_ptr<ByteSink> sink = fs.openReport(target);
  sink->write(text);
  sink->close();
}

// Runs `body` in a child process: its failure code (0 when it raised none, or what it
// returned: SKIPPED when the child could not set up what the test needs).
int failureInChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    // Kills the child if the test process dies, so no child outlives it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int code = 0;
    try {
      code = body();
    } catch (const Failure& failure) {
      code = failure.code;
    } catch (...) {
      code = 253;
    }
    // _exit ends the child without running the atexit handlers and static destructors of its copy
    // of the test process.
    _exit(code);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // 252 marks a child that ended by a signal rather than by exiting.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 252;
}

// Leaves the process no descriptor to open (a low limit first, so that this is quick).
void useUpDescriptors() {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  // Only the soft limit is lowered, to at most 64, so the loop below stops after a few opens. It
  // runs only in a child, so the test process keeps its descriptors.
  limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, 64);
  setrlimit(RLIMIT_NOFILE, &limit);
  // Each open keeps its descriptor; the loop ends when open fails for want of one.
  while (open("/dev/null", O_RDONLY) >= 0) {
  }
}

// Another process holding a POSIX record lock on the whole of a file until destroyed.
class LockHolder {
 public:
  // ready carries 'y' or 'n' back once the lock is taken or refused. release keeps the child
  // waiting until the destructor closes its write end.
  LockHolder(const std::string& path, short lockType) {
    int ready[2], release[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(release), 0);
    child_ = fork();
    if (child_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a test that was stopped
      close(ready[0]);
      close(release[1]);
      // O_RDWR lets the child take both read and write locks on the file.
      const int fd = open(path.c_str(), O_RDWR);
      struct flock lock {};
      lock.l_type = lockType;
      lock.l_whence = SEEK_SET;
      // A zero start and length lock the whole file; F_SETLKW waits for it instead of failing when
      // it is busy.
      const char locked = fd >= 0 && fcntl(fd, F_SETLKW, &lock) == 0 ? 'y' : 'n';
      (void)!write(ready[1], &locked, 1);
      char byte;
      (void)!read(release[0], &byte, 1);  // ends when the parent closes its end
      _exit(0);
    }
    // The parent drops the child's pipe ends, so closing release_ later gives the child
    // end-of-file.
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char locked = 'n';
    (void)!read(ready[0], &locked, 1);
    close(ready[0]);
    // The constructor returns only after the child has answered, so the lock is in place before
    // the test acts.
    EXPECT_EQ(locked, 'y');
  }
  ~LockHolder() {
    // Closing release_ ends the child's read; the child exits, which drops its lock, and waitpid
    // reaps it.
    close(release_);
    waitpid(child_, nullptr, 0);
  }

 private:
  pid_t child_ = -1;
  int release_ = -1;
};

class DosFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory name then has a DOS form under \TMP, as dosRoot shows.
    char pattern[] = "/tmp/kvXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    previous_ = std::filesystem::current_path();
    // Relative DOS names now resolve inside the scratch directory.
    ASSERT_EQ(chdir(root_.c_str()), 0);
  }

  void TearDown() override {
    // Leaves the scratch directory before deleting it. The error_code keeps a failed removal from
    // throwing in TearDown.
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // Made on first use, so that the files a test sets up are there when directories are read.
  DosFileSystem& fs() {
    if (!fs_) fs_ = std::make_unique<DosFileSystem>();
    return *fs_;
  }

  std::string at(std::string_view name) const { return root_ + "/" + std::string(name); }

  // The DOS path of the test directory, such as "C:\\TMP\\KVAB12CD".
  std::string dosRoot() { return "C:" + *fs().currentDirectory(); }

  std::string root_;
  std::filesystem::path previous_;
  std::unique_ptr<DosFileSystem> fs_;
};

// --- The current directory and names ---------------------------------------------------------

TEST_F(DosFileSystemTest, CurrentDirectoryIsTheWorkingDirectoryInDosForm) {
  ASSERT_EQ(mkdir(at("a long directory").c_str(), 0755), 0);
  ASSERT_EQ(chdir(at("a long directory").c_str()), 0);
  const std::optional<std::string> current = fs().currentDirectory();
  ASSERT_TRUE(current);
  EXPECT_TRUE(current->starts_with("\\TMP\\")) << *current;
  EXPECT_TRUE(current->ends_with("\\ALONGD~1")) << *current;

  // Given "/" as its directory, the object shows the DOS root.
  DosFileSystem atRoot("/");
  EXPECT_EQ(atRoot.currentDirectory(), "\\");
}

TEST_F(DosFileSystemTest, UnknownCurrentDirectoryRefusesRelativeNamesOnly) {
  writeFile(at("data.csv"), "x");
  DosFileSystem unknown(std::nullopt);
  // An unknown current directory refuses relative names with 68, while a full path from dosRoot is
  // still found.
  EXPECT_EQ(failureOf([&] { unknown.inputPresent("DATA.CSV"); }), 68);
  EXPECT_EQ(failureOf([&] { unknown.openInput("DATA.CSV"); }), 68);
  EXPECT_TRUE(unknown.inputPresent(dosRoot() + "\\DATA.CSV"));
}

TEST_F(DosFileSystemTest, LowerCaseHostFileIsFoundByItsUpperCaseName) {
  writeFile(at("data.csv"), "a,b\r\n");
  EXPECT_TRUE(fs().inputPresent("DATA.CSV"));
  // Lower-case DOS names are taken as upper case, so both reach the lower-case host file.
  EXPECT_TRUE(fs().inputPresent("data.csv"));
  EXPECT_EQ(readAll(*fs().openInput("DATA.CSV")), "a,b\r\n");
}

TEST_F(DosFileSystemTest, LongHostNamesAreReachableByTheirAliases) {
  ASSERT_EQ(mkdir(at("My Documents").c_str(), 0755), 0);
  writeFile(at("My Documents/measurements 2024.csv"), "long");
  // Blanks are dropped and six characters are kept before ~1: "My Documents" becomes MYDOCU~1 and
  // "measurements 2024.csv" becomes MEASUR~1.CSV.
  EXPECT_TRUE(fs().inputPresent("MYDOCU~1\\MEASUR~1.CSV"));
  EXPECT_EQ(readAll(*fs().openInput("mydocu~1\\measur~1.csv")), "long");
  EXPECT_EQ(readAll(*fs().openInput(dosRoot() + "\\MYDOCU~1\\MEASUR~1.CSV")), "long");
}

TEST_F(DosFileSystemTest, ALargeDirectoryIsReadOnce) {
  ASSERT_EQ(mkdir(at("big").c_str(), 0755), 0);
  // Ten thousand files make a directory whose listing is slow to read again and again.
  for (int i = 0; i < 10000; ++i) {
    close(open(at("big/sample_" + std::to_string(i) + ".dat").c_str(), O_CREAT | O_WRONLY, 0644));
  }
  writeFile(at("big/zz.csv"), "z");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(fs().inputPresent("BIG\\*.CSV"));
  EXPECT_FALSE(fs().inputPresent("BIG\\*.TXT"));
  EXPECT_EQ(readAll(*fs().openInput("BIG\\ZZ.CSV")), "z");
  // Three lookups in the same directory must take under two seconds together.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// --- The presence check ------------------------------------------------------------------------

TEST_F(DosFileSystemTest, PresenceCheckFindsOnlyNormalFiles) {
  writeFile(at("data.csv"), "x");
  writeFile(at(".hidden"), "x");
  writeFile(at("readonly.txt"), "x", 0444);
  ASSERT_EQ(mkdir(at("sub").c_str(), 0755), 0);
  writeFile(at("sub/inner.txt"), "x");
  ASSERT_EQ(mkdir(at("empty").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(at("empty/deeper").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(at("fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("data.csv", at("link.csv").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", at("dangling").c_str()), 0);
  ASSERT_EQ(symlink("sub", at("dirlink").c_str()), 0);

  // A lone "*" matches only names without an extension, so "*" and "SUB\\*" find nothing here
  // while "*.CSV" and "SUB\\*.*" do. "C:" and "SUB\\" ask whether a directory holds a normal file,
  // so EMPTY, which holds only a directory, is absent. Links count by what they reach, and
  // devices, FIFOs and UNC paths are never present.
  const std::pair<const char*, bool> cases[] = {
      {"DATA.CSV", true},
      {"D*.CSV", true},
      {"*.CSV", true},
      {"DAT?.CSV", true},
      {"*", false},
      {"C:", true},
      {"READONLY.TXT", true},
      {"SUB\\", true},
      {"SUB/", true},
      {"SUB", false},
      {"SUB\\INNER.TXT", true},
      {"SUB\\*", false},
      {"SUB\\*.*", true},
      {"EMPTY\\", false},
      {"EMPTY", false},
      {"_~1.HID", false},
      {"FIFO", false},
      {"MISSING.TXT", false},
      {"NOSUCH\\DATA.CSV", false},
      {"DATA.CSV\\X", false},
      {"LINK.CSV", true},
      {"DANGLING", false},
      {"DIRLINK", false},
      {"DIRLINK\\INNER.TXT", true},
      {"NUL", false},
      {"CON", false},
      {"\\\\SERVER\\SHARE\\DATA.CSV", false},
      {"SUB\\..\\DATA.CSV", true},
      {"EMPTY\\*.*", false},
  };
  for (const auto& [name, present] : cases) EXPECT_EQ(fs().inputPresent(name), present) << name;
}

TEST_F(DosFileSystemTest, PresenceCheckRaisesOnlyForRefusedNames) {
  // These names raise instead of answering false: a base name over eight characters or a '+' gives
  // 64, and another drive gives 68.
  EXPECT_EQ(failureOf([&] { fs().inputPresent("VERYLONGNAME.TXT"); }), 64);
  EXPECT_EQ(failureOf([&] { fs().inputPresent("A+B"); }), 64);
  EXPECT_EQ(failureOf([&] { fs().inputPresent("D:DATA.CSV"); }), 68);
}

// --- Opening the input file --------------------------------------------------------------------

TEST_F(DosFileSystemTest, OpeningInputMapsEveryRefusal) {
  writeFile(at("data.csv"), "x");
  ASSERT_EQ(mkdir(at("sub").c_str(), 0755), 0);
  writeFile(at("sub/inner.txt"), "x");
  ASSERT_EQ(mkfifo(at("fifo").c_str(), 0644), 0);
  // Wildcards that inputPresent accepts give 64 here. A missing or non-directory path gives 76, a
  // missing file or NUL gives 53, and directories and FIFOs give 75. An empty name gives 52.
  const std::pair<const char*, int> cases[] = {
      {"*.CSV", 64},
      {"DATA.CS?", 64},
      {"VERYLONGNAME.TXT", 64},
      {"D:DATA.CSV", 68},
      {"NOSUCH\\DATA.CSV", 76},
      {"DATA.CSV\\X", 76},
      {"\\\\SERVER\\SHARE\\X", 76},
      {"MISSING.CSV", 53},
      {"NUL", 53},
      {"SUB\\", 75},
      {"C:", 75},
      {"SUB", 75},
      {"FIFO", 75},
      {"", 52},
  };
  for (const auto& [name, code] : cases) {
    EXPECT_EQ(failureOf([&] { fs().openInput(name); }), code) << name;
  }
  // A directory named with a trailing backslash passes the presence check, then is refused.
  EXPECT_TRUE(fs().inputPresent("SUB\\"));
}

TEST_F(DosFileSystemTest, OpeningInputWithNoHandleLeftIsTooManyFiles) {
  writeFile(at("data.csv"), "x");
  // Builds fs_ before the fork, so the child inherits a ready object and only openInput runs short
  // of descriptors.
  fs().currentDirectory();
  const int code = failureInChild([&] {
    useUpDescriptors();
    fs().openInput("DATA.CSV");
    return 0;
  });
  EXPECT_EQ(code, 67);
}

TEST_F(DosFileSystemTest, OpeningInputWithoutPermissionIsAnAccessError) {
  // Root reads any file, so the refusal is shown by a process of an ordinary user.
  writeFile(at("secret.csv"), "x", 0000);
  // mkdtemp made the directory 0700; 0755 lets the ordinary user reach it, so the refusal comes
  // from the file's own mode 0000.
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  fs().currentDirectory();
  const int code = failureInChild([&] {
    // The group is changed first, because after setuid the process can no longer change it.
    if (setgid(65534) != 0 || setuid(65534) != 0) return SKIPPED;
    fs().openInput("SECRET.CSV");
    return 0;
  });
  if (code == SKIPPED) GTEST_SKIP() << "cannot become an ordinary user";
  EXPECT_EQ(code, 75);
}

TEST_F(DosFileSystemTest, AWriteLockOfAnotherProcessExcludesReading) {
  writeFile(at("data.csv"), "x");
  {
    LockHolder lock(at("data.csv"), F_WRLCK);
    // A write lock held by another process refuses reading with 70.
    EXPECT_EQ(failureOf([&] { fs().openInput("DATA.CSV"); }), 70);
  }
  {
    LockHolder lock(at("data.csv"), F_RDLCK);
    // A read lock still lets the file be read.
    EXPECT_EQ(readAll(*fs().openInput("DATA.CSV")), "x");
  }
}

// --- Report files ------------------------------------------------------------------------------

TEST_F(DosFileSystemTest, ANewReportFileIsCreatedUnderItsDosName) {
  // The umask is fixed so that the created file's mode can be compared with 0644.
  const mode_t previous = umask(022);
  writeReport(fs(), "report.txt", "Log of:  X\r\n");
  // The first eight characters become the name and the next three the extension: VERYLONG.NAM.
  writeReport(fs(), "VERYLONGNAME", "long");
  // With an extension, NUL.TXT is a plain file, not the device.
  writeReport(fs(), "NUL.TXT", "not a device");
  umask(previous);
  EXPECT_EQ(readFile(at("REPORT.TXT")), "Log of:  X\r\n");
  EXPECT_FALSE(exists(at("report.txt")));
  EXPECT_EQ(readFile(at("VERYLONG.NAM")), "long");
  EXPECT_EQ(readFile(at("NUL.TXT")), "not a device");
  struct stat node;
  ASSERT_EQ(stat(at("REPORT.TXT").c_str(), &node), 0);
  EXPECT_EQ(node.st_mode & 07777, 0644u);
}

TEST_F(DosFileSystemTest, AnExistingReportFileIsEmptiedAndKeepsItsHostName) {
  writeFile(at("out.txt"), "an old and much longer content");
  writeFile(at("long report name.txt"), "old");
  writeReport(fs(), "OUT.TXT", "new");
  // The alias reaches the long host name, whose file is emptied and rewritten.
  writeReport(fs(), "LONGRE~1.TXT", "by alias");
  EXPECT_EQ(readFile(at("out.txt")), "new");
  // The lower-case file was written; no upper-case twin was made.
  EXPECT_FALSE(exists(at("OUT.TXT")));
  EXPECT_EQ(readFile(at("long report name.txt")), "by alias");
}

TEST_F(DosFileSystemTest, AReportFileMadeMeanwhileIsEmptiedNotMadeTwice) {
  // The directory is read before late.txt exists. The report must still find and empty late.txt
  // rather than create LATE.TXT beside it.
  EXPECT_FALSE(fs().inputPresent("LATE.TXT"));  // the directory is read now
  writeFile(at("late.txt"), "old");
  writeReport(fs(), "LATE.TXT", "new");
  EXPECT_EQ(readFile(at("late.txt")), "new");
  EXPECT_FALSE(exists(at("LATE.TXT")));
}

TEST_F(DosFileSystemTest, ReportBytesReachTheDiskIn512ByteBlocks) {
  std::unique_ptr<ByteSink> sink = fs().openReport("R.TXT");
  auto size = [this] {
    struct stat node;
    stat(at("R.TXT").c_str(), &node);
    return node.st_size;
  };
  // 511 bytes stay buffered; one more fills a block and it is written.
  sink->write(std::string(511, 'a'));
  EXPECT_EQ(size(), 0);
  sink->write("b");
  EXPECT_EQ(size(), 512);
  // 512 + 1100 = 1612 bytes, of which three whole blocks (1536) are written and 76 wait.
  sink->write(std::string(1100, 'c'));
  EXPECT_EQ(size(), 1536);
  // close writes the 76 waiting bytes; the second close adds nothing and raises nothing.
  sink->close();
  EXPECT_EQ(size(), 1612);
  sink->close();
  EXPECT_EQ(readFile(at("R.TXT")), std::string(511, 'a') + "b" + std::string(1100, 'c'));
}

TEST_F(DosFileSystemTest, ReportTargetsThatAreNotRegularFilesAreRefused) {
  writeFile(at("data.csv"), "x");
  ASSERT_EQ(mkdir(at("sub").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(at("fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink(at("nowhere").c_str(), at("dangling").c_str()), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", at("sock").c_str());
  // Binding creates a socket node named sock in the directory.
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  // Wildcards give 64 here too, and another drive 68. A missing or non-directory path gives 76,
  // with NOSUCH\NUL showing that the path is checked before the device name. Directories, the
  // root, FIFOs, sockets, dangling links and host device files reached by path all give 75.
  const std::pair<const char*, int> cases[] = {
      {"*.TXT", 64},
      {"R?.TXT", 64},
      {"A+B", 64},
      {"D:R.TXT", 68},
      {"NOSUCH\\R.TXT", 76},
      {"DATA.CSV\\R.TXT", 76},
      {"\\\\SERVER\\SHARE\\R.TXT", 76},
      {"SUB", 75},
      {"SUB\\", 75},
      {"C:\\", 75},
      {"FIFO", 75},
      {"SOCK", 75},
      {"DANGLING", 75},
      {"C:\\DEV\\NULL", 75},
      {"C:\\DEV\\FULL", 75},
      {"NOSUCH\\NUL", 76},
  };
  for (const auto& [name, code] : cases) {
    EXPECT_EQ(failureOf([&] { fs().openReport(name); }), code) << name;
  }
  // A block device can be tried only where the host has one.
  if (exists("/dev/loop0")) {  // a block device reached by its host path
    EXPECT_EQ(failureOf([&] { fs().openReport("C:\\DEV\\LOOP0"); }), 75);
  }
  close(sock);
  // The dangling link was not followed to create its target.
  EXPECT_FALSE(exists(at("nowhere")));
  EXPECT_FALSE(exists(at("R.TXT")));
}

TEST_F(DosFileSystemTest, AReadOnlyReportFileIsRefusedEvenForRoot) {
  writeFile(at("keep.txt"), "kept", 0444);
  // A 0444 file is refused with 75 even where the process, as root, could write it, and its
  // content stays.
  EXPECT_EQ(failureOf([&] { fs().openReport("KEEP.TXT"); }), 75);
  EXPECT_EQ(readFile(at("keep.txt")), "kept");
}

TEST_F(DosFileSystemTest, AnImmutableReportFileOrDirectoryIsAnAccessError) {
  writeFile(at("fixed.txt"), "kept");
  ASSERT_EQ(mkdir(at("fixed").c_str(), 0755), 0);
  // Setting the immutable flag needs privileges and a file system that supports it; otherwise the
  // test is skipped.
  if (std::system(("chattr +i " + at("fixed.txt") + " " + at("fixed") + " 2>/dev/null").c_str()) !=
      0) {
    GTEST_SKIP() << "chattr +i is not available here";
  }
  const int existing = failureOf([&] { fs().openReport("FIXED.TXT"); });
  const int created = failureOf([&] { fs().openReport("FIXED\\NEW.TXT"); });
  // The flag is cleared right after both attempts so that TearDown can delete the files.
  EXPECT_EQ(std::system(("chattr -i " + at("fixed.txt") + " " + at("fixed")).c_str()), 0);
  EXPECT_EQ(existing, 75);
  EXPECT_EQ(created, 75);
  EXPECT_EQ(readFile(at("fixed.txt")), "kept");
}

TEST_F(DosFileSystemTest, AnOrdinaryUserIsRefusedWhereTheHostDeniesAccess) {
  writeFile(at("roots.txt"), "kept", 0644);
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  fs().currentDirectory();
  // Both an existing root-owned 0644 file and a new file in the root-owned 0755 directory give 75
  // for an ordinary user.
  for (const char* target : {"ROOTS.TXT", "NEW.TXT"}) {
    const int code = failureInChild([&] {
      if (setgid(65534) != 0 || setuid(65534) != 0) return SKIPPED;
      fs().openReport(target);
      return 0;
    });
    if (code == SKIPPED) GTEST_SKIP() << "cannot become an ordinary user";
    EXPECT_EQ(code, 75) << target;
  }
  EXPECT_EQ(readFile(at("roots.txt")), "kept");
}

TEST_F(DosFileSystemTest, TheInputFileIsNeverTheReportTarget) {
  writeFile(at("data.csv"), "precious");
  ASSERT_EQ(mkdir(at("sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink("data.csv", at("link.csv").c_str()), 0);
  ASSERT_EQ(link(at("data.csv").c_str(), at("sub/hard.csv").c_str()), 0);
  // Opening and closing the input is enough to make its file off limits as a report target.
  fs().openInput("data.csv")->close();
  // The same file reached by its name, through . and .., by full path, through a symlink, and
  // through a hard link in another directory. The hard link shares the file but not its path, so
  // the refusal is about the file itself.
  for (const std::string& target :
       {std::string("DATA.CSV"), std::string(".\\DATA.CSV"), std::string("SUB\\..\\DATA.CSV"),
        dosRoot() + "\\DATA.CSV", std::string("LINK.CSV"), std::string("SUB\\HARD.CSV")}) {
    EXPECT_EQ(failureOf([&] { fs().openReport(target); }), 75) << target;
  }
  EXPECT_EQ(readFile(at("data.csv")), "precious");
}

TEST_F(DosFileSystemTest, AnyLockOfAnotherProcessExcludesWriting) {
  for (short lockType : {F_RDLCK, F_WRLCK}) {
    writeFile(at("out.txt"), "kept");
    LockHolder lock(at("out.txt"), lockType);
    // Even a read lock refuses writing with 70, and the file is not emptied.
    EXPECT_EQ(failureOf([&] { fs().openReport("OUT.TXT"); }), 70);
    EXPECT_EQ(readFile(at("out.txt")), "kept");
  }
}

TEST_F(DosFileSystemTest, ReportWithNoHandleLeftIsTooManyFiles) {
  fs().currentDirectory();
  const int code = failureInChild([&] {
    useUpDescriptors();
    fs().openReport("NEW.TXT");
    return 0;
  });
  EXPECT_EQ(code, 67);
}

TEST_F(DosFileSystemTest, DiskFullByTheFileSizeLimitClosesAndFails) {
  fs().currentDirectory();
  const int code = failureInChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);  // as the program does: the limit arrives as an error
    // A 1000-byte file size limit, against 2000 bytes written.
    const rlimit limit{1000, 1000};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return SKIPPED;
    std::unique_ptr<ByteSink> sink = fs().openReport("BIG.TXT");
    sink->write(std::string(2000, 'x'));
    sink->close();
    return 0;
  });
  EXPECT_EQ(code, 61);
  // The bytes up to the limit land; the write past it fails with 61.
  EXPECT_EQ(readFile(at("BIG.TXT")), std::string(1000, 'x'));
}

// Runs `action` in a child process that has a tmpfs of `options` mounted at `directory` in a
// mount namespace of its own, so that nothing of it reaches the host; `prepare` fills it, and
// `readOnly` then remounts it read-only.
int failureOnTmpfs(const std::string& directory, const char* options,
                   const std::function<void()>& prepare, bool readOnly,
                   const std::function<void()>& action) {
  return failureInChild([&] {
    // A mount namespace of its own, with / made recursively private, keeps the tmpfs mount from
    // reaching the host. Any step failing, as it does without the privilege, gives SKIPPED.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", directory.c_str(), "tmpfs", 0, options) != 0) {
      return SKIPPED;
    }
    prepare();
    // The remount comes after prepare, so old.txt is written before the file system turns
    // read-only.
    if (readOnly &&
        mount("tmpfs", directory.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, options) != 0) {
      return SKIPPED;
    }
    action();
    return 0;
  });
}

TEST_F(DosFileSystemTest, FileSystemLimitsGiveTheirFailures) {
  ASSERT_EQ(mkdir(at("disk").c_str(), 0755), 0);
  const std::string old = at("disk/old.txt");
  // Read-only gives 70 for an existing and for a new file. nr_inodes=2 leaves no inode for a new
  // file once the root and old.txt have theirs, which gives 67. 4k cannot hold 20000 bytes, which
  // gives 61.
  struct Case {
    const char* what;
    const char* options;
    bool readOnly;
    std::function<void()> action;
    int code;
  } cases[] = {
      {"write-protected, existing", "size=64k", true, [&] { fs().openReport("DISK\\OLD.TXT"); },
       70},
      {"write-protected, new", "size=64k", true, [&] { fs().openReport("DISK\\NEW.TXT"); }, 70},
      {"directory full", "size=64k,nr_inodes=2", false, [&] { fs().openReport("DISK\\NEW.TXT"); },
       67},
      {"disk full", "size=4k", false,
       [&] { writeReport(fs(), "DISK\\NEW.TXT", std::string(20000, 'x')); }, 61},
  };
  for (const Case& c : cases) {
    // Each child then builds its own DosFileSystem after the tmpfs is mounted over disk.
    fs_.reset();
    const int code = failureOnTmpfs(
        at("disk"), c.options, [&] { writeFile(old, "kept"); }, c.readOnly, c.action);
    if (code == SKIPPED) GTEST_SKIP() << "cannot mount a tmpfs in a mount namespace of its own";
    EXPECT_EQ(code, c.code) << c.what;
  }
}

// --- Devices -----------------------------------------------------------------------------------

TEST_F(DosFileSystemTest, NulTakesEverythingInAnyDirectory) {
  ASSERT_EQ(mkdir(at("sub").c_str(), 0755), 0);
  // NUL takes the bytes in any directory and in any case, and no file is made.
  writeReport(fs(), "NUL", "gone");
  writeReport(fs(), "sub\\nul", "gone");
  EXPECT_FALSE(exists(at("NUL")));
  EXPECT_FALSE(exists(at("sub/NUL")));
}

TEST_F(DosFileSystemTest, ConInAnyDirectoryIsTheConsoleAndOpensNothing) {
  ASSERT_EQ(mkdir(at("lptdir").c_str(), 0755), 0);
  for (const char* name : {"CON", "con", "lptdir\\Con", ".\\LPTDIR\\..\\CON"}) {
    // CON gives no sink: the report goes to the console, whatever the case, the directory or the
    // route through . and ...
    EXPECT_EQ(fs().openReport(name), nullptr) << name;
  }
  EXPECT_FALSE(exists(at("CON")));
  EXPECT_FALSE(exists(at("lptdir/CON")));
  // The path is still located first: a missing directory is no console.
  EXPECT_EQ(failureOf([&] { fs().openReport("NOSUCH\\CON"); }), 76);
  // With an extension, CON.TXT is a plain file and gets a sink.
  EXPECT_NE(fs().openReport("CON.TXT"), nullptr);
}

TEST_F(DosFileSystemTest, AnAbsentPrinterOrSerialPortIsUnavailable) {
  ASSERT_EQ(mkdir(at("dev").c_str(), 0755), 0);
  writeFile(at("dev/lp1"), "not a device");
  // A device directory holding only lp1, which is a plain file, not a device. It is also where
  // LPT2 is looked for in the printer test below.
  DosFileSystem noDevices(root_, at("dev"));
  for (const char* name : {"PRN", "LPT1", "LPT2", "LPT3", "AUX", "COM1", "COM4"}) {
    EXPECT_EQ(failureOf([&] { noDevices.openReport(name); }), 68) << name;
  }
  // Only on hosts without either printer node.
  if (!exists("/dev/lp0") && !exists("/dev/usb/lp0")) {
    EXPECT_EQ(failureOf([&] { fs().openReport("LPT1"); }), 68);
  }
}

TEST_F(DosFileSystemTest, ATerminalDeviceIsWrittenInRawModeAndGivenBack) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  ASSERT_EQ(mkdir(at("dev").c_str(), 0755), 0);
  ASSERT_EQ(symlink(slave.c_str(), at("dev/lp0").c_str()), 0);
  // This descriptor keeps the terminal and its settings alive, so they can be read after the sink
  // closes.
  const int keep = open(slave.c_str(), O_RDWR | O_NOCTTY);  // keeps the terminal's settings
  DosFileSystem devices(root_, at("dev"));

  std::unique_ptr<ByteSink> sink = devices.openReport("PRN");
  // Raw mode sends the bytes unchanged, so the lone LF is not turned into CR LF.
  sink->write("A\nB\r\n");
  std::string received;
  pollfd ready{master, POLLIN, 0};
  // Reads until five bytes have come, or two seconds pass with nothing.
  while (received.size() < 5 && poll(&ready, 1, 2000) == 1) {
    char block[16];
    const ssize_t n = read(master, block, sizeof block);
    if (n <= 0) break;
    received.append(block, static_cast<size_t>(n));
  }
  EXPECT_EQ(received, "A\nB\r\n");
  sink->close();
  termios settings;
  ASSERT_EQ(tcgetattr(keep, &settings), 0);
  // OPOST is set again after close, so the terminal's settings were given back.
  EXPECT_NE(settings.c_oflag & OPOST, 0u);
  close(keep);
  close(master);
}

TEST_F(DosFileSystemTest, APrinterTellsOutOfPaperAndAWriteFault) {
  ASSERT_EQ(mkdir(at("dev").c_str(), 0755), 0);
  // /dev/full refuses writes with ENOSPC, as the printer driver tells a printer out of paper.
  ASSERT_EQ(symlink("/dev/full", at("dev/lp0").c_str()), 0);
  // A pseudo-terminal whose other side has gone refuses writes with EIO, as the driver tells a
  // printer off line or failing.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  ASSERT_EQ(symlink(ptsname(master), at("dev/lp1").c_str()), 0);
  DosFileSystem devices(root_, at("dev"));

  // PRN and LPT1 both lead to /dev/full here, whose ENOSPC gives 27.
  for (const char* name : {"PRN", "LPT1"}) {
    std::unique_ptr<ByteSink> sink = devices.openReport(name);
    EXPECT_EQ(failureOf([&] { sink->write("x"); }), 27) << name;
  }
  std::unique_ptr<ByteSink> failing = devices.openReport("LPT2");
  // With the master closed, writes to the other side fail, which gives 25; the close after that
  // raises nothing.
  close(master);
  EXPECT_EQ(failureOf([&] { failing->write("x"); }), 25);
  EXPECT_EQ(failureOf([&] { failing->close(); }), 0);
}

TEST_F(DosFileSystemTest, ADeviceRefusingAByteClosesAndFails) {
  ASSERT_EQ(mkdir(at("dev").c_str(), 0755), 0);
  // COM1 leads to ttyS0, here /dev/full: the same refusal that gives 27 on a printer gives 57 on a
  // serial port.
  ASSERT_EQ(symlink("/dev/full", at("dev/ttyS0").c_str()), 0);
  DosFileSystem devices(root_, at("dev"));
  std::unique_ptr<ByteSink> sink = devices.openReport("COM1");
  EXPECT_EQ(failureOf([&] { sink->write("x"); }), 57);
  EXPECT_EQ(failureOf([&] { sink->close(); }), 0);
}

}  // namespace
}  // namespace kelvo
