#include "project_files.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>

#include "text_bytes.h"

namespace orva::platform {
namespace {

bool EndsWithIgnoringCase(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() &&
         EqualsIgnoringAsciiCase(name.substr(name.size() - suffix.size()), suffix);
}

// A folder whose entries are still to be walked; the walk keeps its own stack, so a deeply nested
// tree cannot exhaust the call stack.
struct PendingFolder {
  std::string name;
  std::vector<FolderEntry> entries;
  std::size_t next = 0;
};

}  // namespace

bool IsProjectFileName(std::string_view name) {
  return EndsWithIgnoringCase(name, ".lpi") || EndsWithIgnoringCase(name, ".ctpr");
}

bool IsFolderNotEntered(std::string_view name) {
  return (!name.empty() && name[0] == '.') || EqualsIgnoringAsciiCase(name, "backup");
}

ProjectFileListing ListProjectFiles(const std::string& folder) {
  ProjectFileListing listing;
  // For each file found: its place in `files`, and whether that name is a link.
  std::map<std::string, std::pair<std::size_t, bool>> taken;
  std::vector<bool> dropped;

  auto open = [&](const std::string& name, std::vector<PendingFolder>& stack) {
    PendingFolder pending{name, {}, 0};
    if (ErrorCode code = ListFolder(name, pending.entries)) {
      listing.unreadable.push_back({name, code});
      return;
    }
    std::sort(pending.entries.begin(), pending.entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    stack.push_back(std::move(pending));
  };

  std::vector<PendingFolder> stack;
  open(folder, stack);
  while (!stack.empty()) {
    PendingFolder& top = stack.back();
    if (top.next == top.entries.size()) {
      stack.pop_back();
      continue;
    }
    const FolderEntry& entry = top.entries[top.next++];
    const std::string name = JoinName(top.name, entry.name);
    if (entry.is_folder) {
      if (!entry.is_link && !entry.is_hidden && !IsFolderNotEntered(entry.name)) {
        open(name, stack);  // may grow the stack: `top` and `entry` are not used after this
      }
      continue;
    }
    if (!entry.is_file || !IsProjectFileName(entry.name)) continue;
    std::string identity;
    if (FileIdentity(name, identity) != 0) identity = "name:" + name;
    auto [found, is_new] = taken.try_emplace(identity, listing.files.size(), entry.is_link);
    if (!is_new) {
      // The file's own name wins over a link's, since the demo's local.properties is found from
      // the name the file is written under.
      if (!found->second.second || entry.is_link) continue;
      dropped[found->second.first] = true;
      found->second = {listing.files.size(), false};
    }
    listing.files.push_back(name);
    dropped.push_back(false);
  }

  std::vector<std::string> kept;
  for (std::size_t i = 0; i < listing.files.size(); ++i) {
    if (!dropped[i]) kept.push_back(std::move(listing.files[i]));
  }
  listing.files = std::move(kept);
  return listing;
}

}  // namespace orva::platform
