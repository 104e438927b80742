// The single-instance rule with real processes of the built program. A copy counts as running
// once it holds the flock() of its lock file, which the test reads from /proc/locks without
// touching the lock itself.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <array>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "errors.h"
#include "test_support.h"
#include "unique_instance.h"
#include "window_test_support.h"

namespace orva {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

constexpr int kWaitMs = 20000;
const char kLockFile[] = "tuniqueinstance_orva-demo-config@nodisplay.lock";

QString Q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// The process that holds an flock() on `file`, or 0.
qint64 LockHolder(const std::filesystem::path& file) {
  struct stat info;
  if (::stat(file.c_str(), &info) != 0) return 0;
  char device[64];
  std::snprintf(device, sizeof device, "%02x:%02x:%llu", major(info.st_dev), minor(info.st_dev),
                static_cast<unsigned long long>(info.st_ino));
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, pid, where;
    fields >> number >> kind;
    if (kind == "->") fields >> kind;  // a waiting request
    fields >> mode >> access >> pid >> where;
    if (kind == "FLOCK" && where == device) return std::stoll(pid);
  }
  return 0;
}

class Copy {
 public:
  Copy(const QString& program, const std::filesystem::path& folder,
       const QProcessEnvironment& environment) {
    process_.setProgram(program);
    process_.setWorkingDirectory(Q(folder));
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  }
  ~Copy() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(kWaitMs);
    }
  }
  void Start() {
    process_.start();
    QVERIFY(process_.waitForStarted(kWaitMs));
  }
  QProcess& process() { return process_; }
  qint64 pid() const { return process_.processId(); }
  bool Running() const { return process_.state() == QProcess::Running; }

 private:
  QProcess process_;
};

// Waits until `copy` holds the lock `file` (true), or until it ended or time ran out.
bool HoldsLock(Copy& copy, const std::filesystem::path& file) {
  QDeadlineTimer deadline(kWaitMs);
  while (!deadline.hasExpired()) {
    if (copy.Running() && LockHolder(file) == copy.pid()) return true;
    if (copy.process().state() == QProcess::NotRunning) return false;
    copy.process().waitForFinished(20);
  }
  return false;
}

class UniqueInstanceTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void SecondCopyEndsAtOnceAndSavesOnce();
  void CopyUnderAnotherNameRunsBeside();
  void NameDifferingInCaseCountsAsTheSame();
  void TwoCopiesStartedAtOnceLeaveOneRunning();
  void KilledCopyDoesNotBlockTheNext();
  void AnotherDisplayIsAnotherDesktop();
  void LockKeptInTheUsersOwnFolder_data();
  void LockKeptInTheUsersOwnFolder();
  void BlockedLockFolderNamedInTheMessage_data();
  void BlockedLockFolderNamedInTheMessage();

 private:
  std::filesystem::path Folder(const std::string& name) {
    const auto folder = dir_->path() / name;
    std::filesystem::create_directories(folder);
    return folder;
  }
  // The program copied under another file name, into its own folder.
  QString CopyOfProgram(const std::string& name) {
    const auto target = Folder("bin-" + name) / name;
    std::filesystem::copy_file(ORVA_APP_EXECUTABLE, target);
    std::filesystem::permissions(target, std::filesystem::perms::owner_all);
    return Q(target);
  }

  std::unique_ptr<TempDir> dir_;
  std::filesystem::path runtime_;
  QProcessEnvironment environment_;
  const QString program_ = QStringLiteral(ORVA_APP_EXECUTABLE);
};

void UniqueInstanceTest::init() {
  dir_ = std::make_unique<TempDir>();
  runtime_ = dir_->path() / "runtime";
  std::filesystem::create_directory(runtime_);
  ::chmod(runtime_.c_str(), 0700);
  environment_ = QProcessEnvironment::systemEnvironment();
  environment_.remove("DISPLAY");
  environment_.remove("WAYLAND_DISPLAY");
  environment_.insert("QT_QPA_PLATFORM", "offscreen");
  environment_.insert("XDG_RUNTIME_DIR", Q(runtime_));
}

void UniqueInstanceTest::cleanup() { dir_.reset(); }

void UniqueInstanceTest::SecondCopyEndsAtOnceAndSavesOnce() {
  Copy first(program_, Folder("first"), environment_);
  first.Start();
  QVERIFY(HoldsLock(first, runtime_ / kLockFile));

  const auto second_folder = Folder("second");
  WriteBytes(second_folder / "ORVA_MELOX.ini", "[ORVA_MELOX]\r\nBuildSystem = Ant \r\n");
  // Every write of the store replaces the file by a rename: seven per Save. (The renames'
  // sources are watched too, else the kernel merges the identical arrivals into one event.)
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  QVERIFY(watch >= 0);
  QVERIFY(inotify_add_watch(watch, second_folder.c_str(),
                            IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE) >= 0);

  Copy second(program_, second_folder, environment_);
  second.Start();
  QVERIFY(second.process().waitForFinished(kWaitMs));
  QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
  QCOMPARE(second.process().exitCode(), 0);

  const int replacements = test::CountReplacements(watch, "ORVA_MELOX.ini");
  ::close(watch);
  QCOMPARE(replacements, 7);
  // What it restored went back: its values, with the entries the store adds.
  QCOMPARE(ReadBytes(second_folder / "ORVA_MELOX.ini"),
           test::SettingsBytes({"Ant", "", "", "", "", "", ""}));
  // The first copy is untouched and still holds the channel; the second wrote nothing there.
  QVERIFY(first.Running());
  QCOMPARE(LockHolder(runtime_ / kLockFile), first.pid());
  QVERIFY(!std::filesystem::exists(Folder("first") / "ORVA_MELOX.ini"));
}

void UniqueInstanceTest::CopyUnderAnotherNameRunsBeside() {
  Copy first(program_, Folder("first"), environment_);
  first.Start();
  QVERIFY(HoldsLock(first, runtime_ / kLockFile));
  Copy other(CopyOfProgram("orva-demo-config-2"), Folder("other"), environment_);
  other.Start();
  QVERIFY(HoldsLock(other, runtime_ / "tuniqueinstance_orva-demo-config-2@nodisplay.lock"));
  QVERIFY(first.Running());
}

void UniqueInstanceTest::NameDifferingInCaseCountsAsTheSame() {
  Copy first(program_, Folder("first"), environment_);
  first.Start();
  QVERIFY(HoldsLock(first, runtime_ / kLockFile));
  Copy upper(CopyOfProgram("ORVA-Demo-Config"), Folder("upper"), environment_);
  upper.Start();
  QVERIFY(upper.process().waitForFinished(kWaitMs));
  QCOMPARE(upper.process().exitCode(), 0);
  QVERIFY(first.Running());
}

void UniqueInstanceTest::TwoCopiesStartedAtOnceLeaveOneRunning() {
  for (int round = 0; round < 5; ++round) {
    // The names are built onto a named number: GCC 12 at -O3 warns (-Wrestrict, wrongly) inside
    // the standard library's "text" + std::string&&.
    const std::string number = std::to_string(round);
    const auto runtime = Folder("runtime-" + number);
    ::chmod(runtime.c_str(), 0700);
    QProcessEnvironment environment = environment_;
    environment.insert("XDG_RUNTIME_DIR", Q(runtime));
    Copy a(program_, Folder("a" + number), environment);
    Copy b(program_, Folder("b" + number), environment);
    a.Start();
    b.Start();
    QDeadlineTimer deadline(kWaitMs);
    // Each QProcess learns of its own end only while it is waited for.
    while (a.Running() && b.Running() && !deadline.hasExpired()) {
      a.process().waitForFinished(10);
      b.process().waitForFinished(10);
    }
    QVERIFY2(!(a.Running() && b.Running()), "both copies kept running");
    Copy& ended = a.Running() ? b : a;
    Copy& running = a.Running() ? a : b;
    QCOMPARE(ended.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(ended.process().exitCode(), 0);
    QVERIFY(HoldsLock(running, runtime / kLockFile));
  }
}

void UniqueInstanceTest::KilledCopyDoesNotBlockTheNext() {
  Copy first(program_, Folder("first"), environment_);
  first.Start();
  QVERIFY(HoldsLock(first, runtime_ / kLockFile));
  ::kill(static_cast<pid_t>(first.pid()), SIGKILL);
  QVERIFY(first.process().waitForFinished(kWaitMs));
  QCOMPARE(first.process().exitStatus(), QProcess::CrashExit);

  Copy next(program_, Folder("next"), environment_);
  next.Start();
  QVERIFY(HoldsLock(next, runtime_ / kLockFile));
}

void UniqueInstanceTest::AnotherDisplayIsAnotherDesktop() {
  QProcessEnvironment on_one = environment_;
  on_one.insert("DISPLAY", ":41");
  QProcessEnvironment on_two = environment_;
  on_two.insert("DISPLAY", ":42");
  Copy first(program_, Folder("first"), on_one);
  first.Start();
  QVERIFY(HoldsLock(first, runtime_ / "tuniqueinstance_orva-demo-config@%3A41.lock"));
  Copy second(program_, Folder("second"), on_two);
  second.Start();
  QVERIFY(HoldsLock(second, runtime_ / "tuniqueinstance_orva-demo-config@%3A42.lock"));
  Copy third(program_, Folder("third"), on_one);
  third.Start();
  QVERIFY(third.process().waitForFinished(kWaitMs));
  QCOMPARE(third.process().exitCode(), 0);
}

// An id no account on the machine has: an ordinary other user as far as the kernel is concerned.
constexpr uid_t kOtherUser = 61011;

// The session's runtime folder is used only when it is the user's own (owner, mode 0700);
// otherwise the lock goes into a folder of the tool's own in the user's cache folder, which
// another user cannot make first.
void UniqueInstanceTest::LockKeptInTheUsersOwnFolder_data() {
  QTest::addColumn<QString>("runtime");  // "own", "open", "other", "link" or "" for none
  QTest::addColumn<bool>("cache_home");  // XDG_CACHE_HOME set, else ~/.cache
  QTest::addColumn<bool>("in_runtime");
  QTest::newRow("own runtime folder") << "own" << true << true;
  QTest::newRow("no runtime folder") << "" << true << false;
  QTest::newRow("runtime folder others may enter") << "open" << true << false;
  QTest::newRow("another user's runtime folder") << "other" << true << false;
  QTest::newRow("runtime folder is a link to an own one") << "link" << true << false;
  QTest::newRow("no cache home either") << "" << false << false;
}

void UniqueInstanceTest::LockKeptInTheUsersOwnFolder() {
  QFETCH(QString, runtime);
  QFETCH(bool, cache_home);
  QFETCH(bool, in_runtime);
  if (runtime == "other" && !test::RunningAsRoot()) {
    QSKIP("only root may give a folder to another user");
  }
  QProcessEnvironment environment = environment_;
  environment.remove("XDG_RUNTIME_DIR");
  environment.remove("XDG_CACHE_HOME");
  const auto runtime_folder = dir_->path() / "session";
  if (runtime == "link") {
    std::filesystem::create_symlink(runtime_, runtime_folder);
  } else if (!runtime.isEmpty()) {
    std::filesystem::create_directory(runtime_folder);
    QCOMPARE(::chmod(runtime_folder.c_str(), runtime == "open" ? 0755 : 0700), 0);
    if (runtime == "other") QCOMPARE(::chown(runtime_folder.c_str(), kOtherUser, -1), 0);
  }
  if (!runtime.isEmpty()) environment.insert("XDG_RUNTIME_DIR", Q(runtime_folder));
  const auto home = Folder("home");
  environment.insert("HOME", Q(home));
  const auto cache = cache_home ? dir_->path() / "cache" : home / ".cache";
  if (cache_home) environment.insert("XDG_CACHE_HOME", Q(cache));
  const auto folder = in_runtime ? runtime_folder : cache / "orva-demo-config";

  Copy first(program_, Folder("first"), environment);
  first.Start();
  QVERIFY(HoldsLock(first, folder / kLockFile));
  struct stat info;
  QCOMPARE(::lstat(folder.c_str(), &info), 0);
  QVERIFY(S_ISDIR(info.st_mode));
  QCOMPARE(info.st_uid, ::getuid());
  QCOMPARE(info.st_mode & 0777, 0700u);
  // Nothing of ours in a runtime folder that was not used.
  if (!in_runtime && runtime != "link" && !runtime.isEmpty()) {
    QVERIFY(std::filesystem::is_empty(runtime_folder));
  }

  Copy second(program_, Folder("second"), environment);
  second.Start();
  QVERIFY(second.process().waitForFinished(kWaitMs));
  QCOMPARE(second.process().exitCode(), 0);
  QVERIFY(first.Running());
}

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
 public:
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  void Set(const std::string& name, const char* value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
      ::setenv(name.c_str(), value, 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A lock folder that cannot be used is named in the message, with the system's reason.
void UniqueInstanceTest::BlockedLockFolderNamedInTheMessage_data() {
  QTest::addColumn<QString>("block");  // what stands in the lock folder's place
  QTest::addColumn<QString>("reason");
  QTest::newRow("made first by another user")
      << "other user"
      << "it belongs to another user or others may write into it";
  QTest::newRow("a file of that name") << "file"
                                       << "Not a directory";
  QTest::newRow("a link to a folder of ours") << "link"
                                              << "Not a directory";
}

void UniqueInstanceTest::BlockedLockFolderNamedInTheMessage() {
  QFETCH(QString, block);
  QFETCH(QString, reason);
  if (block == "other user" && !test::RunningAsRoot()) {
    QSKIP("only root may give a folder to another user");
  }
  const auto cache = dir_->path() / "cache";
  std::filesystem::create_directory(cache);
  ScopedEnvironment environment;
  environment.Set("XDG_RUNTIME_DIR", nullptr);
  environment.Set("XDG_CACHE_HOME", cache.c_str());
  const auto folder = cache / "orva-demo-config";
  if (block == "other user") {
    std::filesystem::create_directory(folder);
    QCOMPARE(::chown(folder.c_str(), kOtherUser, -1), 0);
  } else if (block == "file") {
    WriteBytes(folder, "x");
  } else {
    std::filesystem::create_symlink(runtime_, folder);
  }
  try {
    instance_channel::OpenInstanceChannel("tuniqueinstance_blocked");
    QFAIL("the channel was opened");
  } catch (const Error& error) {
    QCOMPARE(std::string(error.what()),
             "Failed to create message window tuniqueinstance_blocked (lock folder \"" +
                 folder.string() + "\": " + reason.toStdString() + ")");
  }
  QVERIFY(!instance_channel::InstanceChannelIsOpen());
}

}  // namespace
}  // namespace orva

QTEST_GUILESS_MAIN(orva::UniqueInstanceTest)
#include "unique_instance_test.moc"
