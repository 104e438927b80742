#include "unique_instance.h"

#include "platform/path_rules.h"
#include "platform/process_names.h"

namespace orva {

std::string UniqueInstanceChannelName(const std::string& identifier,
                                      const std::string& executable_file_name) {
  if (!identifier.empty()) return "tuniqueinstance_" + identifier;
  return "tuniqueinstance_" + path_rules::BaseName(executable_file_name);
}

bool TUniqueInstance::Loaded() {
  if (!Enabled) return true;
  // A process holds one channel, shared by all its guards: a second guard has nothing to check.
  if (instance_channel::InstanceChannelIsOpen()) return true;
  const std::string name = UniqueInstanceChannelName(Identifier, platform::ExecutableFileName());
  return instance_channel::OpenInstanceChannel(name) == instance_channel::ChannelOpening::kOpened;
}

}  // namespace orva
