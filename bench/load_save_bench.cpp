// Load, save and load+save of a large project-shaped file, against pugixml on the same bytes,
// and the memory the loaded document takes as a multiple of the file size. It reports only.
//
//   load_save_bench [SIZE_MIB] [REPETITIONS]      (defaults: 20 MiB, 7 repetitions, best kept)
#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "project_file.h"
#include "xml_document.h"
#include "xml_reader.h"
#include "xml_writer.h"

// ---- allocation counting: the C allocator itself is replaced (glibc lets a program do that), so
// every heap byte goes through here: operator new, realloc, pugixml's own allocations alike.

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace {

std::size_t live_bytes = 0;
std::size_t peak_bytes = 0;
std::size_t allocations = 0;

void* Counted(void* block) {
  if (block != nullptr) {
    ++allocations;
    live_bytes += malloc_usable_size(block);
    peak_bytes = std::max(peak_bytes, live_bytes);
  }
  return block;
}

void Uncount(void* block) {
  if (block != nullptr) live_bytes -= malloc_usable_size(block);
}

// Measures the peak of live heap bytes above the level when it started.
class PeakScope {
 public:
  PeakScope() : base_(live_bytes) { peak_bytes = live_bytes; }
  std::size_t Peak() const { return peak_bytes - base_; }
  std::size_t Live() const { return live_bytes - base_; }

 private:
  std::size_t base_;
};

}  // namespace

extern "C" {
void* malloc(std::size_t size) { return Counted(__libc_malloc(size)); }
void* calloc(std::size_t count, std::size_t size) { return Counted(__libc_calloc(count, size)); }
void free(void* block) {
  Uncount(block);
  __libc_free(block);
}
// Counted as the new block only: glibc moves a large block by remapping it, without a copy.
void* realloc(void* block, std::size_t size) {
  const std::size_t old = block != nullptr ? malloc_usable_size(block) : 0;
  void* moved = __libc_realloc(block, size);
  if (moved == nullptr) return nullptr;
  live_bytes -= old;
  return Counted(moved);
}
void* memalign(std::size_t alignment, std::size_t size) {
  return Counted(__libc_memalign(alignment, size));
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  return Counted(__libc_memalign(alignment, size));
}
int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
  void* block = Counted(__libc_memalign(alignment, size));
  if (block == nullptr) return ENOMEM;
  *result = block;
  return 0;
}
}

namespace {

// ---- timing

using Clock = std::chrono::steady_clock;

template <typename Action>
double BestSeconds(int repetitions, Action action) {
  double best = 1e100;
  for (int i = 0; i < repetitions; ++i) {
    auto start = Clock::now();
    action();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

// The median of many runs, for actions too short for one run to say much.
template <typename Action>
double MedianSeconds(int repetitions, Action action) {
  std::vector<double> times;
  for (int i = 0; i < repetitions; ++i) {
    auto start = Clock::now();
    action();
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + repetitions / 2, times.end());
  return times[static_cast<std::size_t>(repetitions / 2)];
}

struct StringWriter : pugi::xml_writer {
  std::string bytes;
  void write(const void* data, std::size_t size) override {
    bytes.append(static_cast<const char*>(data), size);
  }
};

// Keeps a result alive so the optimiser cannot drop the work.
std::size_t sink = 0;

}  // namespace

int main(int argc, char** argv) {
  const std::size_t size_mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20;
  const int repetitions = argc > 2 ? std::atoi(argv[2]) : 7;

  const std::string input = bench::GenerateProject(size_mib << 20);
  const double megabytes = static_cast<double>(input.size()) / 1e6;
  std::printf("input: %.1f MB project file, best of %d runs\n\n", megabytes, repetitions);

  // Ours.
  double load = BestSeconds(repetitions, [&] {
    orva::xml::Document document = orva::xml::Parse(input, "bench.lpi");
    sink += document.Root().ChildCount();
  });
  orva::xml::Document document;
  std::size_t load_peak = 0;
  std::size_t document_live = 0;
  std::size_t load_allocations = 0;
  {
    PeakScope scope;  // the copy counts: the document keeps it as its text storage
    orva::TextBuffer copy(input);
    const std::size_t before = allocations;
    document = orva::xml::Parse(std::move(copy), "bench.lpi");
    load_allocations = allocations - before;
    load_peak = scope.Peak();
    document_live = scope.Live();
  }
  std::string saved;
  double save = BestSeconds(repetitions, [&] { saved = orva::xml::SaveToString(document); });
  double both = BestSeconds(repetitions, [&] {
    orva::xml::Document loaded = orva::xml::Parse(input, "bench.lpi");
    sink += orva::xml::SaveToString(loaded).size();
  });

  // pugixml, default flags both ways.
  double pugi_load = BestSeconds(repetitions, [&] {
    pugi::xml_document pugi_document;
    pugi_document.load_buffer(input.data(), input.size());
    sink += pugi_document.first_child().empty() ? 0 : 1;
  });
  pugi::xml_document pugi_document;
  std::size_t pugi_peak = 0;
  std::size_t pugi_live = 0;
  std::size_t pugi_allocations = 0;
  {
    PeakScope scope;
    const std::size_t before = allocations;
    pugi::xml_parse_result result = pugi_document.load_buffer(input.data(), input.size());
    pugi_allocations = allocations - before;
    if (!result) std::printf("pugixml failed to load: %s\n", result.description());
    pugi_peak = scope.Peak();
    pugi_live = scope.Live();
  }
  double pugi_save = BestSeconds(repetitions, [&] {
    StringWriter writer;
    pugi_document.save(writer);
    sink += writer.bytes.size();
  });
  double pugi_both = BestSeconds(repetitions, [&] {
    pugi::xml_document loaded;
    loaded.load_buffer(input.data(), input.size());
    StringWriter writer;
    loaded.save(writer);
    sink += writer.bytes.size();
  });

  auto rate = [&](double seconds) { return megabytes / seconds; };
  std::printf("%-12s %12s %12s %8s\n", "", "orva MB/s", "pugixml MB/s", "ratio");
  std::printf("%-12s %12.0f %12.0f %8.2f\n", "load", rate(load), rate(pugi_load), pugi_load / load);
  std::printf("%-12s %12.0f %12.0f %8.2f\n", "save", rate(save), rate(pugi_save), pugi_save / save);
  // The time target is for whole processes (resave_compare); in-process rates only show where
  // the time goes.
  std::printf("%-12s %12.0f %12.0f %8.2f\n", "load+save", rate(both), rate(pugi_both),
              pugi_both / both);

  const double file = static_cast<double>(input.size());
  std::printf("\nmemory as a multiple of the file size (target: peak <= 3.00x)\n");
  std::printf(
      "  orva    document %.2fx, peak while loading %.2fx (its text storage included), %s\n",
      static_cast<double>(document_live) / file, static_cast<double>(load_peak) / file,
      static_cast<double>(load_peak) / file <= 3.0 ? "met" : "MISSED");
  std::printf("  pugixml document %.2fx, peak while loading %.2fx\n",
              static_cast<double>(pugi_live) / file, static_cast<double>(pugi_peak) / file);
  std::printf("allocations while loading: orva %zu, pugixml %zu\n", load_allocations,
              pugi_allocations);

  // A project of the size users really have, loaded and saved in-process.
  const std::string small = bench::GenerateProject(64 << 10);
  const double small_both = MedianSeconds(2001, [&] {
    orva::xml::Document loaded = orva::xml::Parse(small, "small.lpi");
    sink += orva::xml::SaveToString(loaded).size();
  });
  const double small_pugi = MedianSeconds(2001, [&] {
    pugi::xml_document loaded;
    loaded.load_buffer(small.data(), small.size());
    StringWriter writer;
    loaded.save(writer);
    sink += writer.bytes.size();
  });
  std::printf(
      "\n%.0f KiB project, load+save, median of 2001 runs: %.0f us (pugixml %.0f us; "
      "target: well under 1000 us)\n",
      static_cast<double>(small.size()) / 1024, small_both * 1e6, small_pugi * 1e6);

  const bool round_trip = orva::xml::SaveToString(orva::xml::Parse(saved, "saved.lpi")) == saved;
  std::printf("\nsaved form: %.1f MB, saves to itself again: %s\n",
              static_cast<double>(saved.size()) / 1e6, round_trip ? "yes" : "NO");
  return sink == 0 ? 1 : 0;
}
