// The channel on Windows: a hidden top-level window of our own class, titled with the channel
// name (platform/instance_lock.h). Windows compares the titles without regard to case and sees
// the current desktop only, which gives the one-copy-per-desktop rule.
#include <string>

#include "errors.h"
#include "platform/instance_lock.h"
#include "unique_instance.h"

namespace orva::instance_channel {
namespace {

// The same in every copy: the look-up asks for this class and the channel name.
constexpr wchar_t kChannelWindowClass[] = L"TOrvaDemoConfigInstanceChannel";

}  // namespace

bool InstanceChannelIsOpen() { return platform::WindowMarkIsHeld(); }

ChannelOpening OpenInstanceChannel(const std::string& name) {
  bool held_elsewhere = false;
  platform::WindowMarkStep step = platform::WindowMarkStep::kName;
  if (platform::TakeWindowMark(kChannelWindowClass, name, held_elsewhere, step) != 0) {
    if (step == platform::WindowMarkStep::kClass)
      throw Error("Failed to register message window class");
    throw Error("Failed to create message window " + name);
  }
  return held_elsewhere ? ChannelOpening::kOtherCopyRuns : ChannelOpening::kOpened;
}

}  // namespace orva::instance_channel
