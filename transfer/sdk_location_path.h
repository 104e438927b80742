// Where a demo keeps its local.properties, one folder above the project file's folder, by the
// name rules of each platform: pure functions, so that the rules of both can be tested on either,
// beside the platform's own name rules.
#pragma once

#include <functional>
#include <string>

namespace orva {

// Beside the platform's name rules (path_rules), in the same shape: `native` is this platform's.
namespace sdk_location {

namespace posix {
// The demo's local.properties one folder above the project file's folder: F +
// "/../local.properties", F being the folder part without its last "/" (empty for a file at the
// root or a bare name).
std::string SdkLocationFilePath(const std::string& project_file_name);
// The same file as a person reads its name, for display only: the folder part's last name and
// the ".." after it taken out ("demos/a/jni/x.lpi" -> "demos/a/local.properties", "x.lpi" ->
// "../local.properties"). The kernel takes ".." after a link to a folder in the link target's
// folder, so where `is_link` says the folder part is one, and after "..", the ".." stays.
std::string ShownSdkLocationFilePath(const std::string& project_file_name,
                                     const std::function<bool(const std::string&)>& is_link);
}  // namespace posix

namespace windows {
// F + "\..\local.properties"; F keeps its separator only at a drive root or after another one.
std::string SdkLocationFilePath(const std::string& project_file_name);
// The same file as a person reads its name, for display only, with the folder part's last name
// and the ".." after it taken out, as Windows itself takes them out of a name before it opens
// it. After a share ("\\server\share"), "..", and a colon inside a name, the ".." stays; after
// a drive without a folder ("C:x.lpi") it is "C:..\local.properties".
std::string ShownSdkLocationFilePath(const std::string& project_file_name);
}  // namespace windows

#ifdef _WIN32
namespace native = windows;
#else
namespace native = posix;
#endif

}  // namespace sdk_location

// The name of the demo's local.properties for display, derived from the project file's name as
// the user gave it: the rule of this platform, without the ".." the written name holds where
// taking it out names the same file (which on POSIX takes a look at the folders on the way).
std::string ShownSdkLocationFilePath(const std::string& project_file_name);

}  // namespace orva
