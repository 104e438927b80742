// Load, save and load+save of a large project-shaped file, against pugixml on the same bytes,
// and the memory the loaded document takes as a multiple of the file size. It reports only.
//
//   load_save_bench [SIZE_MIB] [REPETITIONS]      (defaults: 20 MiB, 7 repetitions, best kept)
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <pugixml.hpp>
#include <string>

#include "xml_document.h"
#include "xml_reader.h"
#include "xml_writer.h"

// ---- allocation counting: every heap byte of our document and of pugixml's goes through here

namespace {

std::size_t live_bytes = 0;
std::size_t peak_bytes = 0;

void* CountedAllocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) return nullptr;
  live_bytes += malloc_usable_size(block);
  peak_bytes = std::max(peak_bytes, live_bytes);
  return block;
}

void CountedFree(void* block) {
  if (block == nullptr) return;
  live_bytes -= malloc_usable_size(block);
  std::free(block);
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

void* operator new(std::size_t size) {
  if (void* block = CountedAllocate(size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* block) noexcept { CountedFree(block); }
void operator delete[](void* block) noexcept { CountedFree(block); }
void operator delete(void* block, std::size_t) noexcept { CountedFree(block); }
void operator delete[](void* block, std::size_t) noexcept { CountedFree(block); }

namespace {

// ---- the input: a project file in the IDE's form, grown to the asked size

const char* const kWords[] = {
    "Zażółć gęślą jaźń",      "构建系统",      "Ant",       "Gradle",
    "$(ProjOutDir)",          "-dUseCThreads", "arm-linux", "C:\\Android\\sdk",
    "Compilação &amp; Teste", "Привет мир",    "x86_64",    "lib\\$(TargetCPU)-$(TargetOS)",
};

std::string Word(std::size_t i) { return kWords[i % (sizeof kWords / sizeof kWords[0])]; }

std::string GenerateProject(std::size_t target_size) {
  std::string out;
  out.reserve(target_size + (1 << 16));
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CONFIG>\r\n  <ProjectOptions>\r\n";
  out += "    <Version Value=\"12\"/>\r\n";
  out += "    <!-- generated for the load and save benchmark -->\r\n";
  out += "    <General>\r\n      <Title Value=\"Bench &amp; Co &#233;t&#xE9;\"/>\r\n";
  out +=
      "      <Description>A project &lt;big&gt; enough to time:\r\n  Zażółć gęślą jaźń, "
      "构建系统 &amp; more.</Description>\r\n    </General>\r\n";
  out += "    <Units>\r\n";
  for (std::size_t unit = 0; out.size() < target_size; ++unit) {
    out += "      <Unit>\r\n";
    out += "        <Filename Value=\"src/unit" + std::to_string(unit) + ".pas\"/>\r\n";
    out += "        <IsPartOfProject Value=\"True\"/>\r\n";
    out += "        <UnitName Value=\"Unit" + std::to_string(unit) + "\"/>\r\n";
    if (unit % 3 == 0) {
      out += "        <ComponentName Value=\"Form" + std::to_string(unit) +
             "\" HasResources=\"True\" ResourceBaseClass=\"Form\"/>\r\n";
    }
    out += "        <CustomData Count=\"2\">\r\n";
    out += "          <Item0 Name=\"BuildSystem\" Value=\"" + Word(unit) + "\"/>\r\n";
    out += "          <Item1 Name=\"TargetCPU &lt;&gt; &apos;arm&apos;\" Value=\"" +
           Word(unit + 5) + " &quot;q&quot; &#x41;\"/>\r\n";
    out += "        </CustomData>\r\n";
    if (unit % 5 == 0) out += "        <!-- unit " + std::to_string(unit) + " notes -->\r\n";
    if (unit % 4 == 0) {
      out += "        <Notes>" + Word(unit + 2) + " &amp; " + Word(unit + 7) +
             " &lt;5&gt;</Notes>\r\n";
    }
    out += "        <CursorPos X=\"" + std::to_string(unit % 80) + "\" Y=\"" +
           std::to_string(unit % 1000) + "\"/>\r\n";
    out += "      </Unit>\r\n";
  }
  out += "    </Units>\r\n  </ProjectOptions>\r\n";
  out += "  <CompilerOptions>\r\n    <Version Value=\"11\"/>\r\n";
  out += "    <Other>\r\n      <CustomOptions Value=\"-dA&#xA;-dB\"/>\r\n    </Other>\r\n";
  out += "  </CompilerOptions>\r\n</CONFIG>\r\n";
  return out;
}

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

struct StringWriter : pugi::xml_writer {
  std::string bytes;
  void write(const void* data, std::size_t size) override {
    bytes.append(static_cast<const char*>(data), size);
  }
};

void* PugiAllocate(std::size_t size) { return CountedAllocate(size); }

// Keeps a result alive so the optimiser cannot drop the work.
std::size_t sink = 0;

}  // namespace

int main(int argc, char** argv) {
  const std::size_t size_mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20;
  const int repetitions = argc > 2 ? std::atoi(argv[2]) : 7;
  pugi::set_memory_management_functions(PugiAllocate, CountedFree);

  const std::string input = GenerateProject(size_mib << 20);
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
  {
    PeakScope scope;  // the copy counts: the document keeps it as its text storage
    std::string copy = input;
    document = orva::xml::Parse(std::move(copy), "bench.lpi");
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
  {
    PeakScope scope;
    pugi::xml_parse_result result = pugi_document.load_buffer(input.data(), input.size());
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
  std::printf("%-12s %12.0f %12.0f %8.2f   (target: ratio >= 0.50, %s)\n", "load+save", rate(both),
              rate(pugi_both), pugi_both / both, pugi_both / both >= 0.5 ? "met" : "MISSED");

  const double file = static_cast<double>(input.size());
  std::printf("\nmemory as a multiple of the file size (target: document <= 4.00x)\n");
  std::printf(
      "  orva    document %.2fx, peak while loading %.2fx (its text storage included), %s\n",
      static_cast<double>(document_live) / file, static_cast<double>(load_peak) / file,
      static_cast<double>(load_peak) / file <= 4.0 ? "met" : "MISSED");
  std::printf("  pugixml document %.2fx, peak while loading %.2fx\n",
              static_cast<double>(pugi_live) / file, static_cast<double>(pugi_peak) / file);

  const bool round_trip = orva::xml::SaveToString(orva::xml::Parse(saved, "saved.lpi")) == saved;
  std::printf("\nsaved form: %.1f MB, saves to itself again: %s\n",
              static_cast<double>(saved.size()) / 1e6, round_trip ? "yes" : "NO");
  return sink == 0 ? 1 : 0;
}
