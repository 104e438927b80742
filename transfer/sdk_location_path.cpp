#include "sdk_location_path.h"

#include "platform/folder_listing.h"
#include "platform/path_rules.h"

namespace orva {

namespace sdk_location {

namespace posix {

std::string SdkLocationFilePath(const std::string& project_file_name) {
  // The folder without its last "/": the root's folder part is then empty, which keeps the path
  // from starting with "//" (a name POSIX leaves to the system to interpret).
  std::size_t last = project_file_name.rfind('/');
  std::string folder =
      last == std::string::npos ? std::string() : project_file_name.substr(0, last);
  return folder + "/../local.properties";
}

std::string ShownSdkLocationFilePath(const std::string& project_file_name,
                                     const std::function<bool(const std::string&)>& is_link) {
  const std::size_t last = project_file_name.rfind('/');
  if (last == std::string::npos) return "../local.properties";
  std::string folder = project_file_name.substr(0, last);
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  if (folder.empty()) return "/local.properties";  // the root is its own ".."
  const std::size_t slash = folder.rfind('/');
  const std::string part = slash == std::string::npos ? folder : folder.substr(slash + 1);
  const std::string parent = slash == std::string::npos ? "" : folder.substr(0, slash + 1);
  if (part == ".") return parent + "../local.properties";
  if (part == ".." || is_link(folder)) return folder + "/../local.properties";
  return parent + "local.properties";
}

}  // namespace posix

namespace windows {

std::string SdkLocationFilePath(const std::string& project_file_name) {
  std::size_t last = project_file_name.find_last_of("\\/:");
  std::string folder;
  if (last != std::string::npos) {
    char separator = project_file_name[last];
    bool drop = (separator == '\\' || separator == '/') && last > 0 &&
                !path_rules::windows::IsSeparator(project_file_name[last - 1]);
    folder = project_file_name.substr(0, drop ? last : last + 1);
  }
  return folder + "\\..\\local.properties";
}

std::string ShownSdkLocationFilePath(const std::string& project_file_name) {
  const std::size_t last = project_file_name.find_last_of("\\/:");
  if (last == std::string::npos) return "..\\local.properties";
  if (project_file_name[last] == ':') {
    // A drive's current folder ("C:x.lpi") has its parent as "C:.."; a colon inside a name is
    // left to the written form.
    if (last != 1) return SdkLocationFilePath(project_file_name);
    return project_file_name.substr(0, 2) + "..\\local.properties";
  }
  std::string folder = project_file_name.substr(0, last);
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  if (folder.empty() || folder.back() == ':') return folder + "\\local.properties";  // a root
  const std::size_t separator = folder.find_last_of("\\/:");
  const std::string part = separator == std::string::npos ? folder : folder.substr(separator + 1);
  const std::string parent = separator == std::string::npos ? "" : folder.substr(0, separator + 1);
  // "\\server\share": the share is the root of its names.
  const bool share = parent.size() >= 2 && path_rules::windows::IsSeparator(parent[0]) &&
                     path_rules::windows::IsSeparator(parent[1]) &&
                     parent.find_first_of("\\/", 2) == parent.size() - 1;
  if (part == ".") return parent + "..\\local.properties";
  if (part == ".." || share) return folder + "\\..\\local.properties";
  return parent + "local.properties";
}

}  // namespace windows

}  // namespace sdk_location

std::string ShownSdkLocationFilePath(const std::string& project_file_name) {
#ifdef _WIN32
  // Windows takes ".." out of a name before it looks at any folder, links included.
  return sdk_location::windows::ShownSdkLocationFilePath(project_file_name);
#else
  return sdk_location::posix::ShownSdkLocationFilePath(project_file_name, platform::IsSymbolicLink);
#endif
}

}  // namespace orva
