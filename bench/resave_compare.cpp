// Whole-process comparison of `orva-transfer resave IN OUT` with two yardsticks on the same
// files: floor_resave, which only writes the saved bytes as durably (the floor: what the bytes
// themselves cost), and pugixml_resave, which loads the file with pugixml and saves the same
// bytes as durably. Three inputs: a generated project-shaped file of SIZE_MIB, a file of the same
// size shaped like real projects (the corpus's saved-form files, repeated inside one root), and
// one real project of about 43 KB from the corpus, with the CR LF line ends of the saved form.
//
// Each round runs the three programs one after another, in an order that turns every round, so
// that a machine growing busier or quieter weighs on all alike; the ratios are taken per round
// and their median printed beside the ratio of the medians. It prints wall and CPU times, each
// process's peak resident memory as a multiple of the input's size and, where valgrind is
// installed, the instructions each executes (start-up and dynamic linking included); it reports
// only, and fails only when the three saved forms differ. A peak counts this program's own few
// MiB too (a child started by posix_spawn shares its memory until exec), which only the small
// file's figures feel.
//
//   resave_compare ORVA_TRANSFER PUGIXML_RESAVE FLOOR_RESAVE [SIZE_MIB] [ROUNDS] [CORPUS] [FOLDER]
//
// CORPUS is the folder that holds saved-form/ (without it only the generated file is measured);
// the small file gets ten times the rounds. The files go to FOLDER (default: /dev/shm when there
// is one, else the temporary folder): in memory the disk's speed, shared with whoever else is
// working, does not blur the figures, and fsync costs nothing, so the floor is all the bytes'
// own cost.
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
#include <functional>
#include <string>
#include <vector>

#include "project_file.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The real project measured on its own: the corpus's largest, 42,990 bytes.
constexpr char kRealProject[] = "MWASoftware__ibx4lazarus__examples__employee__project1.lpi";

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

// Makes an input file from a child process. The kernel counts the memory a process had when it
// started a child towards that child's peak, so this process must never grow large itself.
void WriteInput(const std::string& name, const std::function<std::string()>& make) {
  pid_t pid = ::fork();
  if (pid == 0) {
    const std::string bytes = make();
    std::ofstream out(name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::_Exit(bytes.empty() || !out.flush() ? 1 : 0);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "could not write %s\n", name.c_str());
    std::exit(1);
  }
}

std::string ReadFile(const fs::path& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `bytes` with every line end CR LF, as the saved form has them.
std::string WithCrLf(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) out += '\r';
    out += bytes[i];
  }
  return out;
}

// A file of about `target_size` bytes shaped like real projects: the saved-form files of the
// corpus in name order, again and again, each without its XML declaration, with CR LF line ends
// and indented one level, inside one root element. Empty when the corpus has none.
std::string RealShapedProject(const fs::path& saved_form, std::size_t target_size) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(saved_form, error)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<std::string> bodies;
  for (const fs::path& file : files) {
    const std::string bytes = ReadFile(file);
    std::string body;
    std::size_t line = bytes.find('\n') + 1;  // after the declaration
    while (line < bytes.size()) {
      std::size_t end = bytes.find('\n', line);
      if (end == std::string::npos) end = bytes.size();
      std::size_t content_end = end > line && bytes[end - 1] == '\r' ? end - 1 : end;
      body += "  ";
      body.append(bytes, line, content_end - line);
      body += "\r\n";
      line = end + 1;
    }
    bodies.push_back(std::move(body));
  }
  if (bodies.empty()) return {};
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CONFIG>\r\n";
  out.reserve(target_size + (1 << 20));
  for (std::size_t i = 0; out.size() < target_size; ++i) out += bodies[i % bodies.size()];
  out += "</CONFIG>\r\n";
  return out;
}

std::string DefaultFolder() {
  struct stat info;
  if (::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) && ::access("/dev/shm", W_OK) == 0) {
    return "/dev/shm";
  }
  return fs::temp_directory_path().string();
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

const char* Verdict(double value, double target) { return value <= target ? "met" : "MISSED"; }

struct Programs {
  std::string ours, pugi, floor;
};

// Measures one input: a warm-up of each program (which also gives the floor its input, the
// saved form, and shows that orva and pugixml write the same bytes), then the paired rounds.
// Returns false when the saved forms differ.
bool Compare(const Programs& programs, const std::string& title, const std::string& input,
             int rounds, double time_target, double pugixml_target, bool memory_target,
             const std::string& folder) {
  const std::string saved = folder + "/saved.lpi";
  const std::string our_output = folder + "/orva.lpi";
  const std::string pugi_output = folder + "/pugixml.lpi";
  const std::string floor_output = folder + "/floor.lpi";
  const std::vector<std::string> our_run = {programs.ours, "resave", input, our_output};
  const std::vector<std::string> pugi_run = {programs.pugi, input, pugi_output};
  const std::vector<std::string> floor_run = {programs.floor, saved, floor_output};
  Run({programs.ours, "resave", input, saved});
  Run(our_run);
  Run(pugi_run);
  Run(floor_run);
  const bool same = SameBytes(our_output, pugi_output) && SameBytes(our_output, floor_output);
  const double file_size = static_cast<double>(fs::file_size(input));

  // Order of the three in a round: each turn of six rounds puts every program first, second
  // and third twice, once before and once after each other one.
  static constexpr int kOrders[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1},
                                        {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
  const std::vector<std::string>* runs[3] = {&our_run, &floor_run, &pugi_run};
  Series series[3];
  for (int round = 0; round < rounds; ++round) {
    for (int slot : kOrders[round % 6]) series[slot].Add(Run(*runs[slot]));
  }
  double instructions[3] = {};
  for (int i = 0; i < 3; ++i) instructions[i] = Instructions(*runs[i], folder);

  std::printf("== %s: %.1f %s (%.0f bytes), %d rounds\n", title.c_str(),
              file_size >= (1 << 20) ? file_size / (1 << 20) : file_size / 1024,
              file_size >= (1 << 20) ? "MiB" : "KiB", file_size, rounds);
  std::printf("%-22s %10s %10s %10s %10s %9s %14s\n", "", "wall ms", "best ms", "cpu ms",
              "peak MiB", "x file", "instructions");
  const char* names[3] = {"orva-transfer resave", "floor", "pugixml"};
  for (int i = 0; i < 3; ++i) {
    std::printf("%-22s %10.2f %10.2f %10.2f %10.1f %8.2fx %12.2f M\n", names[i],
                Median(series[i].wall),
                *std::min_element(series[i].wall.begin(), series[i].wall.end()),
                Median(series[i].cpu), Median(series[i].peak) / (1 << 20),
                Median(series[i].peak) / file_size, instructions[i] / 1e6);
  }
  // Each round's runs came close together: the median of their ratios is the least disturbed
  // by a machine that others keep busy.
  auto ratios = [&](int other) {
    std::vector<double> per_round;
    for (std::size_t i = 0; i < series[0].wall.size(); ++i) {
      per_round.push_back(series[0].wall[i] / series[other].wall[i]);
    }
    return std::make_pair(Median(series[0].wall) / Median(series[other].wall), Median(per_round));
  };
  const auto [floor_ratio, floor_round] = ratios(1);
  const auto [pugi_ratio, pugi_round] = ratios(2);
  std::printf("%-22s %10.2f   (median round's ratio %.2f; target <= %.2f: %s)\n", "orva / floor",
              floor_ratio, floor_round, time_target, Verdict(floor_round, time_target));
  if (pugixml_target > 0) {
    std::printf("%-22s %10.2f   (median round's ratio %.2f; target <= %.2f: %s)\n",
                "orva / pugixml", pugi_ratio, pugi_round, pugixml_target,
                Verdict(pugi_round, pugixml_target));
  } else {
    std::printf("%-22s %10.2f   (median round's ratio %.2f)\n", "orva / pugixml", pugi_ratio,
                pugi_round);
  }
  if (instructions[0] > 0 && instructions[2] > 0) {
    std::printf("%-22s %10.2f\n", "instructions / pugixml", instructions[0] / instructions[2]);
  }
  const double peak = Median(series[0].peak) / file_size;
  if (memory_target) {
    std::printf("%-22s %9.2fx   (target <= 2.00x: %s)\n", "orva's peak memory", peak,
                Verdict(peak, 2.0));
  }
  std::printf("saved forms identical: %s (%llu bytes)\n\n", same ? "yes" : "NO",
              static_cast<unsigned long long>(fs::file_size(our_output)));
  for (const std::string& name : {saved, our_output, pugi_output, floor_output}) fs::remove(name);
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: resave_compare ORVA_TRANSFER PUGIXML_RESAVE FLOOR_RESAVE [SIZE_MIB] "
                 "[ROUNDS] [CORPUS] [FOLDER]\n");
    return 2;
  }
  const Programs programs{argv[1], argv[2], argv[3]};
  const std::size_t size_mib = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 20;
  const int rounds = argc > 5 ? std::atoi(argv[5]) : 21;
  const fs::path corpus = argc > 6 ? fs::path(argv[6]) : fs::path();
  const std::string parent = argc > 7 ? std::string(argv[7]) : DefaultFolder();
  std::string folder_template = parent + "/orva-resave-bench-XXXXXX";
  if (::mkdtemp(folder_template.data()) == nullptr) {
    std::perror(folder_template.c_str());
    return 1;
  }
  const std::string folder = folder_template;
  std::printf(
      "resave as whole processes: orva-transfer, the floor (the saved bytes written as durably) "
      "and pugixml,\nrun in turn in every order; medians (files in %s)\n\n",
      parent.c_str());

  bool same = true;
  const std::string generated = folder + "/generated.lpi";
  WriteInput(generated, [&] { return bench::GenerateProject(size_mib << 20); });
  same &= Compare(programs, "generated project file", generated, rounds, 2.0, 0.7, true, folder);
  fs::remove(generated);

  const fs::path saved_form = corpus / "saved-form";
  std::error_code error;
  if (!corpus.empty() && fs::is_directory(saved_form, error)) {
    const std::string shaped = folder + "/real-shaped.lpi";
    WriteInput(shaped, [&] { return RealShapedProject(saved_form, size_mib << 20); });
    same &= Compare(programs, "corpus files repeated in one file", shaped, rounds, 2.0, 0.7, true,
                    folder);
    fs::remove(shaped);
    const std::string real = folder + "/real.lpi";
    if (fs::is_regular_file(saved_form / kRealProject, error)) {
      WriteInput(real, [&] { return WithCrLf(ReadFile(saved_form / kRealProject)); });
      same &= Compare(programs, std::string("a real project, ") + kRealProject, real,
                      rounds * 10 + 1, 1.3, 0, false, folder);
    }
  } else {
    std::printf("(no corpus at '%s': the real-shaped files are left out)\n", corpus.c_str());
  }
  fs::remove_all(folder);
  return same ? 0 : 1;
}
