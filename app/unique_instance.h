// The single-instance guard: one copy of the program per desktop. The channel that marks a
// running copy is made for each system over the platform's lock (unique_instance_posix.cpp,
// unique_instance_windows.cpp).
#pragma once

#include <string>

namespace orva {

// "tuniqueinstance_" + `identifier`, or + the executable's file name (folder dropped, extension
// kept) when the identifier is empty.
std::string UniqueInstanceChannelName(const std::string& identifier,
                                      const std::string& executable_file_name);

namespace instance_channel {

enum class ChannelOpening { kOpened, kOtherCopyRuns };

// Looks up the channel `name` on this desktop, comparing names without regard to ASCII case,
// and opens it when no running copy holds it - in one atomic step, so two copies started at the
// same instant cannot both open it. The channel stays open until the process ends, and a copy
// that dies never leaves it held. Throws orva::Error when the channel cannot be opened.
ChannelOpening OpenInstanceChannel(const std::string& name);

// True once this process holds a channel (there is one per process).
bool InstanceChannelIsOpen();

namespace posix {
// The lock file that stands for the channel `name` on the display `display` (ASCII letters of
// the name folded to lower case; bytes other than letters, digits, ".", "_" and "-" written as
// %XX): "<name>@<display>.lock".
std::string InstanceLockFileName(const std::string& name, const std::string& display);
}  // namespace posix

}  // namespace instance_channel

// The guard component. It acts in its end-of-loading step, after the whole window exists.
class TUniqueInstance {
 public:
  bool Enabled = false;
  std::string Identifier;

  // The single-instance check: false when another copy runs, so this one must not show its
  // window and must end. Throws when the channel cannot be opened.
  bool Loaded();
};

}  // namespace orva
