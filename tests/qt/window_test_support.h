// Helpers of the window tests: a working directory that is put back, the settings file's bytes
// as the store must leave them, small project files, counting the replacements of a file, and a
// settings file that cannot be read.
#pragma once

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "table_values.h"

namespace orva::test {

// Switches the working directory for as long as it lives.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& folder)
      : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;
  ~WorkingDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(old_, ignored);
  }

 private:
  std::filesystem::path old_;
};

// "ORVA_MELOX.ini" written by the store with these seven values: section line, then the
// entries in table order, CR LF after every line, no byte-order mark.
inline std::string SettingsBytes(const Values& values) {
  static const char* const keys[] = {"BuildSystem", "NdkPath",   "SdkPath",      "Filename",
                                     "Libraries",   "TargetCPU", "CustomOptions"};
  std::string bytes = "[ORVA_MELOX]\r\n";
  for (std::size_t i = 0; i < values.size(); ++i) {
    bytes += std::string(keys[i]) + "=" + values[i] + "\r\n";
  }
  return bytes;
}

// A Lazarus project holding all seven places and the MinSdk/Support items.
inline std::string ProjectFile(const Values& values) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
         "<CONFIG>\r\n"
         "  <ProjectOptions>\r\n"
         "    <CustomData Count=\"5\">\r\n"
         "      <Item0 Name=\"BuildSystem\" Value=\"" +
         values[0] +
         "\"/>\r\n"
         "      <Item1 Name=\"NdkPath\" Value=\"" +
         values[1] +
         "\"/>\r\n"
         "      <Item2 Name=\"SdkPath\" Value=\"" +
         values[2] +
         "\"/>\r\n"
         "      <Item3 Name=\"MinSdk\" Value=\"21\"/>\r\n"
         "      <Item4 Name=\"Support\" Value=\"True\"/>\r\n"
         "    </CustomData>\r\n"
         "  </ProjectOptions>\r\n"
         "  <CompilerOptions>\r\n"
         "    <Target>\r\n"
         "      <Filename Value=\"" +
         values[3] +
         "\"/>\r\n"
         "    </Target>\r\n"
         "    <SearchPaths>\r\n"
         "      <Libraries Value=\"" +
         values[4] +
         "\"/>\r\n"
         "    </SearchPaths>\r\n"
         "    <CodeGeneration>\r\n"
         "      <TargetCPU Value=\"" +
         values[5] +
         "\"/>\r\n"
         "    </CodeGeneration>\r\n"
         "    <Other>\r\n"
         "      <CustomOptions Value=\"" +
         values[6] +
         "\"/>\r\n"
         "    </Other>\r\n"
         "  </CompilerOptions>\r\n"
         "</CONFIG>\r\n";
}

// How many times `file_name` was moved into the folder that the inotify descriptor `watch`
// watches (with IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE), or made there, since the last call:
// each is one replacement of the file whole, or a new file put there whole in one step. Reads
// what is pending without waiting.
inline int CountReplacements(int watch, const std::string& file_name) {
  int replacements = 0;
  alignas(inotify_event) char buffer[8192];
  for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if ((event->mask & (IN_MOVED_TO | IN_CREATE)) != 0 && event->len > 0 &&
          std::string(event->name) == file_name) {
        ++replacements;
      }
      at += sizeof(inotify_event) + event->len;
    }
  }
  return replacements;
}

// A settings file that exists but cannot be read, even by root: larger than any file the tool
// reads (sparse, so it takes no room). Its reason is the system's text for EFBIG.
inline bool MakeUnreadableSettingsFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool sized = ::ftruncate(fd, off_t{600} << 20) == 0;
  ::close(fd);
  return sized;
}

}  // namespace orva::test
