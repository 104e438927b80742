// How the window copes with long values: for each size, the time to start with a settings file
// that holds a value that long (restore, show, first paint), to read a project holding one
// (Read, then the grid's repaint), to repaint the grid, and to close (the two saves). Each time
// is also given as a multiple of the same step with short values, so a step whose cost grows
// with the value shows at once. It reports only.
//
//   window_bench [SIZE_KIB...]     (defaults: 64 1024 4000; offscreen unless QT_QPA_PLATFORM is
//   set)
#include <QApplication>
#include <QTableView>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "application.h"
#include "unit1.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A path list of about `size` bytes, as a long Libraries value looks.
std::string LongValue(std::size_t size) {
  std::string value;
  for (int i = 0; value.size() < size; ++i) value += "/opt/android/lib" + std::to_string(i) + ";";
  value.resize(size);
  return value;
}

std::string Settings(const std::string& value) {
  return "[ORVA_MELOX]\r\nBuildSystem=Gradle\r\nNdkPath=/opt/ndk\r\nSdkPath=/opt/sdk\r\n"
         "Filename=libx\r\nLibraries=" +
         value + "\r\nTargetCPU=arm\r\nCustomOptions=-dX\r\n";
}

std::string Project(const std::string& value) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CONFIG>\r\n  <CompilerOptions>\r\n"
         "    <SearchPaths>\r\n      <Libraries Value=\"" +
         value + "\"/>\r\n    </SearchPaths>\r\n  </CompilerOptions>\r\n</CONFIG>\r\n";
}

struct Times {
  double start = 0;
  double read = 0;
  double repaint = 0;
  double close = 0;
};

// One round in `folder` with values of `size` bytes.
Times Measure(const std::filesystem::path& folder, std::size_t size) {
  std::filesystem::current_path(folder);
  const std::string value = LongValue(size);
  WriteFile(folder / "ORVA_MELOX.ini", Settings(value));
  WriteFile(folder / "project.lpi", Project(value));
  Times times;

  auto start = Clock::now();
  orva::TForm1 form;
  form.Loaded();
  orva::TApplication::Dispatch([&] { form.AfterConstruction(); });
  form.show();
  form.grab();
  QApplication::processEvents();
  times.start = SecondsSince(start);

  form.OpenDialog1->SetChooser([&](QFileDialog&) -> std::optional<QString> {
    return QString::fromStdString((folder / "project.lpi").string());
  });
  start = Clock::now();
  form.Button1->click();
  form.grab();
  QApplication::processEvents();
  times.read = SecondsSince(start);

  start = Clock::now();
  for (int i = 0; i < 5; ++i) form.ValueListEditor1->viewport()->grab();
  times.repaint = SecondsSince(start) / 5;

  start = Clock::now();
  form.close();
  QApplication::processEvents();
  times.close = SecondsSince(start);
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::vector<std::size_t> sizes_kib;
  for (int i = 1; i < argc; ++i) sizes_kib.push_back(std::strtoul(argv[i], nullptr, 10));
  if (sizes_kib.empty()) sizes_kib = {64, 1024, 4000};

  const auto folder =
      std::filesystem::temp_directory_path() / ("orva-window-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "runtime");
  std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString((folder / "runtime").string()));
  int toolkit_argc = 1;
  char* toolkit_argv[] = {argv[0], nullptr};
  orva::TApplication application(toolkit_argc, toolkit_argv);
  application.SetErrorDialog([](const QString&, const QString& text) {
    std::printf("  (error dialog: %s)\n", text.toUtf8().constData());
    return orva::TApplication::ErrorAnswer::kOk;
  });

  const Times base = Measure(folder, 16);
  std::printf("%10s %22s %22s %22s %22s\n", "value", "start s (x short)", "read s (x short)",
              "repaint s (x short)", "close s (x short)");
  for (const std::size_t kib : sizes_kib) {
    const Times t = Measure(folder, kib << 10);
    std::printf("%7zu KiB %12.4f (%6.1f) %12.4f (%6.1f) %12.4f (%6.1f) %12.4f (%6.1f)\n", kib,
                t.start, t.start / base.start, t.read, t.read / base.read, t.repaint,
                t.repaint / base.repaint, t.close, t.close / base.close);
  }
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(folder);
  return 0;
}
