// Whole-process comparison: `orva-transfer resave IN OUT` against pugixml_resave on the same
// project-shaped file, run alternately (each round swaps which goes first, so a machine growing
// busier or quieter weighs on both alike). It prints the median and best wall times, the median
// CPU time, their ratios, each process's peak resident memory as a multiple of the file's size
// and, where valgrind is installed, the instructions each executes; it reports only.
//
//   resave_compare ORVA_TRANSFER PUGIXML_RESAVE [SIZE_MIB] [ROUNDS] [FOLDER]
//
// The files go to FOLDER (default: /dev/shm when there is one, else the temporary folder): in
// memory the disk's speed, shared with whoever else is working, does not blur the figures.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "project_file.h"

extern char** environ;

namespace {

struct RunFigures {
  double wall_ms = 0;
  double cpu_ms = 0;
  double peak_bytes = 0;
};

// Runs `argv` to its end; a failed or failing run stops the benchmark.
RunFigures Run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
    std::perror(args[0]);
    std::exit(1);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", args[0]);
    std::exit(1);
  }
  RunFigures figures;
  figures.wall_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  figures.cpu_ms = ms(usage.ru_utime) + ms(usage.ru_stime);
  figures.peak_bytes = static_cast<double>(usage.ru_maxrss) * 1024;  // Linux counts KiB
  return figures;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Compares two files piece by piece: nothing large is ever held by this process.
bool SameBytes(const std::string& a, const std::string& b) {
  std::ifstream first(a, std::ios::binary);
  std::ifstream second(b, std::ios::binary);
  std::vector<char> x(1 << 16), y(1 << 16);
  while (first && second) {
    first.read(x.data(), static_cast<std::streamsize>(x.size()));
    second.read(y.data(), static_cast<std::streamsize>(y.size()));
    if (first.gcount() != second.gcount() ||
        !std::equal(x.begin(), x.begin() + first.gcount(), y.begin())) {
      return false;
    }
  }
  return !first && !second;
}

// Writes the input file from a child process. The kernel counts the memory a process had when
// it started a child towards that child's peak, so this process must never grow large itself.
void WriteProject(const std::string& name, std::size_t size) {
  pid_t pid = ::fork();
  if (pid == 0) {
    const std::string bytes = bench::GenerateProject(size);
    std::ofstream(name, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::_Exit(0);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "could not write %s\n", name.c_str());
    std::exit(1);
  }
}

std::string DefaultFolder() {
  struct stat info;
  if (::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) && ::access("/dev/shm", W_OK) == 0) {
    return "/dev/shm";
  }
  return std::filesystem::temp_directory_path().string();
}

// Instructions the program executes, counted by callgrind when valgrind is installed: unlike
// times, the count stays the same however busy the machine is. 0 when it cannot be had.
double Instructions(const std::vector<std::string>& argv, const std::string& folder) {
  const std::string valgrind = "/usr/bin/valgrind";
  if (::access(valgrind.c_str(), X_OK) != 0) return 0;
  const std::string log = folder + "/callgrind.log";
  std::vector<std::string> command = {valgrind, "--tool=callgrind",
                                      "--callgrind-out-file=/dev/null", "--log-file=" + log};
  command.insert(command.end(), argv.begin(), argv.end());
  Run(command);
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find("Collected : ");
    if (at != std::string::npos) return std::strtod(line.c_str() + at + 12, nullptr);
  }
  return 0;
}

struct Series {
  std::vector<double> wall, cpu, peak;
  void Add(const RunFigures& run) {
    wall.push_back(run.wall_ms);
    cpu.push_back(run.cpu_ms);
    peak.push_back(run.peak_bytes);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: resave_compare ORVA_TRANSFER PUGIXML_RESAVE [SIZE_MIB] [ROUNDS]"
                 " [FOLDER]\n");
    return 2;
  }
  const std::string ours = argv[1];
  const std::string pugi = argv[2];
  const std::size_t size_mib = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 20;
  const int rounds = argc > 4 ? std::atoi(argv[4]) : 21;
  std::string folder_template =
      (argc > 5 ? std::string(argv[5]) : DefaultFolder()) + "/orva-resave-bench-XXXXXX";
  if (::mkdtemp(folder_template.data()) == nullptr) {
    std::perror(folder_template.c_str());
    return 1;
  }
  const std::string folder = folder_template;
  const std::string input = folder + "/project.lpi";
  const std::string our_output = folder + "/orva.lpi";
  const std::string pugi_output = folder + "/pugixml.lpi";
  WriteProject(input, size_mib << 20);
  const double file_size = static_cast<double>(std::filesystem::file_size(input));

  const std::vector<std::string> our_run = {ours, "resave", input, our_output};
  const std::vector<std::string> pugi_run = {pugi, input, pugi_output};
  // One warm-up each, which also shows that both write the same bytes.
  Run(our_run);
  Run(pugi_run);
  const bool same = SameBytes(our_output, pugi_output);
  const auto saved_size = static_cast<unsigned long long>(std::filesystem::file_size(our_output));

  Series our_series, pugi_series;
  for (int round = 0; round < rounds; ++round) {
    if (round % 2 == 0) {
      our_series.Add(Run(our_run));
      pugi_series.Add(Run(pugi_run));
    } else {
      pugi_series.Add(Run(pugi_run));
      our_series.Add(Run(our_run));
    }
  }

  std::printf(
      "resave of a %.1f MiB project file as whole processes, %d alternated rounds, "
      "medians\n(files in %s)\n\n",
      file_size / (1 << 20), rounds, folder_template.substr(0, folder.rfind('/')).c_str());
  auto best = [](const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
  };
  std::printf("%-22s %10s %10s %10s %14s\n", "", "wall ms", "best ms", "cpu ms", "peak memory");
  auto row = [&](const char* name, const Series& series) {
    std::printf("%-22s %10.1f %10.1f %10.1f %13.2fx\n", name, Median(series.wall),
                best(series.wall), Median(series.cpu), Median(series.peak) / file_size);
  };
  row("orva-transfer resave", our_series);
  row("pugixml", pugi_series);
  const double wall_ratio = Median(our_series.wall) / Median(pugi_series.wall);
  const double best_ratio = best(our_series.wall) / best(pugi_series.wall);
  const double cpu_ratio = Median(our_series.cpu) / Median(pugi_series.cpu);
  const double peak = Median(our_series.peak) / file_size;
  std::printf("%-22s %10.2f %10.2f %10.2f\n", "ratio orva / pugixml", wall_ratio, best_ratio,
              cpu_ratio);
  // Each round's two runs came close together: the median of their ratios is the least
  // disturbed by a machine that others keep busy.
  std::vector<double> round_ratios;
  for (std::size_t i = 0; i < our_series.wall.size(); ++i) {
    round_ratios.push_back(our_series.wall[i] / pugi_series.wall[i]);
  }
  std::printf("%-22s %10.2f\n\n", "median round's ratio", Median(round_ratios));
  const double our_instructions = Instructions(our_run, folder);
  const double pugi_instructions = Instructions(pugi_run, folder);
  if (our_instructions > 0 && pugi_instructions > 0) {
    std::printf("instructions (callgrind): orva %.0f M, pugixml %.0f M, ratio %.2f\n\n",
                our_instructions / 1e6, pugi_instructions / 1e6,
                our_instructions / pugi_instructions);
  }
  std::printf("time:   %.2f of pugixml's (target <= 1.00, stretch 0.80): %s\n", wall_ratio,
              wall_ratio <= 0.8   ? "stretch met"
              : wall_ratio <= 1.0 ? "met"
                                  : "MISSED");
  std::printf("memory: %.2fx the file's size (target <= 3.00x): %s\n", peak,
              peak <= 3.0 ? "met" : "MISSED");
  std::printf("saved forms identical: %s (%llu bytes)\n", same ? "yes" : "NO", saved_size);
  std::filesystem::remove_all(folder);
  return same ? 0 : 1;
}
