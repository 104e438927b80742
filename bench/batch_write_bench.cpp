// What backups and unchanged files cost a batch write, as whole `orva-transfer write` processes:
//  - DEMOS demos in one flat folder (FOLDER/app/dN.lpi, one local.properties beside app/), written
//    without backups, with -b (existing) and with --backup=numbered: each backup's name needs the
//    folder's names, which the run lists once, so backups should cost at most about as much
//    again as the write itself;
//  - the same write again, every file unchanged, which the companion leaves alone;
//  - one large project file written, then written again unchanged.
// It prints the median wall times of ROUNDS runs and their ratios to the plain write; it reports
// only.
//
//   batch_write_bench ORVA_TRANSFER [DEMOS] [ROUNDS] [SIZE_MIB] [FOLDER]
//
// The files go to FOLDER (default: /dev/shm when there is one, else the temporary folder).
//
// With --jobs, what writing demos on several threads gains: 300 and 3,000 demos, each in a
// folder of its own with its own local.properties, written with the default number of jobs and
// with --jobs=1, against the floor of replacing the same files with the same new bytes one after
// another as durably (a new file beside the old, fsync, rename, fsync of the folder), in this
// process. The runs alternate, and each is timed from a fresh tree. fsync costs nothing in
// memory, so FOLDER should be on a disk (default /var/tmp).
//
//   batch_write_bench ORVA_TRANSFER --jobs [ROUNDS] [FOLDER]
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "project_file.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A demo with the seven places and the two items only writing touches.
constexpr char kDemo[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CONFIG>\r\n  <ProjectOptions>\r\n"
    "    <CustomData Count=\"5\">\r\n"
    "      <Item0 Name=\"BuildSystem\" Value=\"Gradle\"/>\r\n"
    "      <Item1 Name=\"MinSdk\" Value=\"15\"/>\r\n"
    "      <Item2 Name=\"NdkPath\" Value=\"C:\\ndk\\\"/>\r\n"
    "      <Item3 Name=\"SdkPath\" Value=\"C:\\sdk\\\"/>\r\n"
    "      <Item4 Name=\"Support\" Value=\"True\"/>\r\n"
    "    </CustomData>\r\n  </ProjectOptions>\r\n  <CompilerOptions>\r\n"
    "    <Target>\r\n      <Filename Value=\"libs\\armeabi\\libapp.so\"/>\r\n    </Target>\r\n"
    "    <SearchPaths>\r\n      <Libraries Value=\"C:\\ndk\\lib\"/>\r\n    </SearchPaths>\r\n"
    "    <CodeGeneration>\r\n      <TargetCPU Value=\"arm\"/>\r\n    </CodeGeneration>\r\n"
    "    <Other>\r\n      <CustomOptions Value=\"-dA\"/>\r\n    </Other>\r\n"
    "  </CompilerOptions>\r\n</CONFIG>\r\n";

std::string WithValues(std::string text, const std::string& build, const std::string& cpu) {
  auto swap = [&](const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
  };
  swap("Value=\"Gradle\"", "Value=\"" + build + "\"");
  swap("Value=\"arm\"", "Value=\"" + cpu + "\"");
  swap("C:\\sdk\\", "/opt/android/sdk");
  return text;
}

void WriteFile(const fs::path& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "cannot write %s\n", name.c_str());
    std::exit(1);
  }
}

// Runs `argv` to its end and gives its wall time; a failed or failing run stops the benchmark.
double RunMs(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
    std::perror(args[0]);
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", args[0]);
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The median of `rounds` runs of `command`, each after `prepare`, which is not timed.
double Timed(int rounds, const std::function<void()>& prepare,
             const std::vector<std::string>& command) {
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    prepare();
    times.push_back(RunMs(command));
  }
  return Median(times);
}

// Replaces `file` with `bytes` as durably as the companion does, with nothing else: a new file
// beside it, written and synced, moved over it, and its folder synced.
void ReplaceDurably(const fs::path& file, const std::string& bytes) {
  const fs::path temporary = file.parent_path() / ("." + file.filename().string() + ".new");
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool done =
      fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  done = done && ::fsync(fd) == 0;
  if (fd >= 0) done = ::close(fd) == 0 && done;
  done = done && ::rename(temporary.c_str(), file.c_str()) == 0;
  const int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  done = done && folder >= 0 && ::fsync(folder) == 0;
  if (folder >= 0) ::close(folder);
  if (!done) {
    std::perror(file.c_str());
    std::exit(1);
  }
}

// Demos of their own folders, written on several threads, against one thread and the floor.
int JobsBench(const std::string& program, int rounds, const fs::path& base) {
  const fs::path root = base / ("orva-jobs-bench-" + std::to_string(::getpid()));
  const fs::path folder = root / "demos";
  const fs::path source = root / "source.lpi";
  fs::create_directories(root);
  WriteFile(source, WithValues(kDemo, "Ant", "aarch64"));
  const std::string old_properties = "sdk.dir=/old\n";
  auto demo_file = [&](int i) {
    const std::string name = "d" + std::to_string(i);
    return folder / name / "app" / (name + ".lpi");
  };
  auto fresh = [&](int demos) {
    fs::remove_all(folder);
    for (int i = 0; i < demos; ++i) {
      fs::create_directories(demo_file(i).parent_path());
      WriteFile(demo_file(i), kDemo);
      WriteFile(demo_file(i).parent_path().parent_path() / "local.properties", old_properties);
    }
    ::sync();  // the tree's own making is not the write's to pay for
  };
  auto read = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };

  std::printf("demos each in a folder of its own, in %s, median of %d alternated runs:\n",
              base.c_str(), rounds);
  for (const int demos : {300, 3000}) {
    const std::vector<std::string> many = {program, "write", "--from", source.string(),
                                           folder.string()};
    std::vector<std::string> one = many;
    one.insert(one.begin() + 2, "--jobs=1");
    // The new bytes the floor writes: those of a real write.
    fresh(1);
    RunMs(one);
    const std::string new_demo = read(demo_file(0));
    const std::string new_properties = read(folder / "d0" / "local.properties");
    std::vector<double> many_ms, one_ms, floor_ms;
    for (int round = 0; round < rounds; ++round) {
      fresh(demos);
      many_ms.push_back(RunMs(many));
      fresh(demos);
      one_ms.push_back(RunMs(one));
      fresh(demos);
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < demos; ++i) {
        ReplaceDurably(demo_file(i).parent_path().parent_path() / "local.properties",
                       new_properties);
        ReplaceDurably(demo_file(i), new_demo);
      }
      floor_ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
    }
    const double m = Median(many_ms), o = Median(one_ms), f = Median(floor_ms);
    std::printf("  %5d demos: default jobs %8.1f ms, --jobs=1 %8.1f ms, floor %8.1f ms\n", demos, m,
                o, f);
    std::printf(
        "               default/--jobs=1 %5.2fx, default/floor %5.2fx, --jobs=1/floor "
        "%5.2fx\n",
        m / o, m / f, o / f);
  }
  fs::remove_all(root);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[2]) == "--jobs") {
    return JobsBench(argv[1], argc > 3 ? std::max(1, std::atoi(argv[3])) : 5,
                     argc > 4 ? fs::path(argv[4]) : fs::path("/var/tmp"));
  }
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: batch_write_bench ORVA_TRANSFER [DEMOS] [ROUNDS] [SIZE_MIB] [FOLDER]\n"
                 "       batch_write_bench ORVA_TRANSFER --jobs [ROUNDS] [FOLDER]\n");
    return 2;
  }
  const std::string program = argv[1];
  const int demos = argc > 2 ? std::atoi(argv[2]) : 3000;
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  const std::size_t size_mib = argc > 4 ? static_cast<std::size_t>(std::atoi(argv[4])) : 20;
  const fs::path base = argc > 5                 ? fs::path(argv[5])
                        : fs::exists("/dev/shm") ? "/dev/shm"
                                                 : fs::temp_directory_path();
  const fs::path root = base / ("orva-batch-bench-" + std::to_string(::getpid()));
  const fs::path folder = root / "demos";
  const fs::path source = root / "source.lpi";
  fs::create_directories(folder / "app");
  WriteFile(source, WithValues(kDemo, "Ant", "aarch64"));

  // Every demo as it was, and no backup or local.properties left from a run before.
  auto fresh = [&] {
    fs::remove_all(folder);
    fs::create_directories(folder / "app");
    for (int i = 0; i < demos; ++i) {
      // Built by appends: GCC 12 warns falsely (-Wrestrict) on "d" + std::string&& at -O2.
      std::string name(1, 'd');
      name += std::to_string(i);
      name += ".lpi";
      WriteFile(folder / "app" / name, kDemo);
    }
    WriteFile(folder / "local.properties", "sdk.dir=/old\n");
  };
  const std::vector<std::string> write = {program, "write", "--from", source.string(),
                                          folder.string()};
  auto with = [&](const std::string& option) {
    std::vector<std::string> command = write;
    command.insert(command.begin() + 2, option);
    return command;
  };

  const double plain = Timed(rounds, fresh, write);
  const double existing = Timed(rounds, fresh, with("-b"));
  const double numbered = Timed(rounds, fresh, with("--backup=numbered"));
  const double again = Timed(
      rounds, [&] { fresh(), RunMs(write); }, write);
  const double again_numbered = Timed(
      rounds, [&] { fresh(), RunMs(write); }, with("--backup=numbered"));

  std::printf("%d demos in one folder, median of %d runs:\n", demos, rounds);
  std::printf("  write                          %9.1f ms\n", plain);
  std::printf("  write -b                       %9.1f ms  %5.2fx the write\n", existing,
              existing / plain);
  std::printf("  write --backup=numbered        %9.1f ms  %5.2fx the write\n", numbered,
              numbered / plain);
  std::printf("  again, all unchanged           %9.1f ms  %5.2fx the write\n", again,
              again / plain);
  std::printf("  again, unchanged, numbered     %9.1f ms  %5.2fx the write\n", again_numbered,
              again_numbered / plain);

  // One large project file: written, then written again with nothing to change.
  const fs::path big_folder = root / "big";
  const fs::path big = big_folder / "app" / "big.lpi";
  fs::create_directories(big.parent_path());
  const std::string big_bytes = bench::GenerateProject(size_mib << 20);
  const std::vector<std::string> write_big = {program, "write", "--from", source.string(),
                                              big.string()};
  const double big_first = Timed(
      rounds,
      [&] {
        WriteFile(big, big_bytes);
        fs::remove(big_folder / "local.properties");
      },
      write_big);
  const double big_again = Timed(
      rounds, [] {}, write_big);
  std::printf("a %zu MiB project file, median of %d runs:\n", size_mib, rounds);
  std::printf("  write                          %9.1f ms\n", big_first);
  std::printf("  again, unchanged               %9.1f ms  %5.2fx the write\n", big_again,
              big_again / big_first);
  fs::remove_all(root);
  return 0;
}
