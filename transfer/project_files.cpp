#include "project_files.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>

#include "platform/folder_listing.h"
#include "platform/path_rules.h"
#include "text_bytes.h"

namespace orva {
namespace {

using platform::ErrorCode;
using platform::FileAt;
using platform::Folder;
using platform::FolderEntry;

bool EndsWithIgnoringCase(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() &&
         EqualsIgnoringAsciiCase(name.substr(name.size() - suffix.size()), suffix);
}

// A folder whose entries are still to be walked; the walk keeps its own stack, so a deeply nested
// tree cannot exhaust the call stack. Only the folders nearest the top of the stack are held
// open, so that a tree of any depth needs a bounded number of descriptors; the others are opened
// again when the walk comes back to them. What is kept per level is its own part alone (its
// step, the length of its shown name), so a deep tree costs memory in proportion to its depth.
struct PendingFolder {
  std::size_t name_length = 0;  // of the walk's shown name of this folder
  Folder folder;                // not open when the walk dropped it
  FolderSteps::Step step;       // how it was reached from the level above (none for the root)
  std::vector<FolderEntry> entries;
  std::size_t next = 0;
};

// For the user's own link `entry` to a file: the way to that file from `root`, when it lies inside
// it. Found by the names the system gives, then walked again from `root` folder by folder,
// following no link, to the very file the link stands for.
bool FindInside(const Folder& root, const FolderEntry& entry, FolderSteps& steps,
                std::string& file) {
  std::string root_name;
  if (entry.link_target.empty() || root.FinalName(root_name) != 0 || root_name.empty()) {
    return false;
  }
  const std::string prefix = platform::JoinName(root_name, "");
  const std::string& target = entry.link_target;
  if (target.size() <= prefix.size() || target.compare(0, prefix.size(), prefix) != 0) return false;
  std::string below = target.substr(prefix.size());
  Folder current = root;
  for (;;) {
    const auto separator =
        std::find_if(below.begin(), below.end(), path_rules::native::IsSeparator);
    if (separator == below.end()) break;
    const std::string part(below.begin(), separator);
    below.erase(below.begin(), separator + 1);
    Folder next;
    std::string next_identity;
    if (current.OpenChild(part, next) != 0 || next.Identity(next_identity) != 0) return false;
    steps.steps.push_back({part, next_identity});
    current = std::move(next);
  }
  std::string identity;
  if (platform::FileIdentity(FileAt{current, below, false}, identity) != 0 ||
      identity != entry.identity) {
    return false;
  }
  file = below;
  return true;
}

}  // namespace

bool IsProjectFileName(std::string_view name) {
  return EndsWithIgnoringCase(name, ".lpi") || EndsWithIgnoringCase(name, ".ctpr");
}

bool IsFolderNotEntered(std::string_view name) {
  return (!name.empty() && name[0] == '.') || EqualsIgnoringAsciiCase(name, "backup");
}

ProjectFileListing ListProjectFiles(const std::string& folder) {
  ProjectFileListing listing;
  if (ErrorCode code = Folder::Open(folder, listing.root)) {
    listing.unreadable.push_back({folder, code});
    return listing;
  }
  // For each file found: where its own names are, and the place of a link's name taken for it.
  struct Taken {
    bool own_name = false;
    std::size_t link = 0;
    bool has_link = false;
  };
  std::map<std::string, Taken> taken;
  std::vector<bool> dropped;

  // The walk's way down: the step to each folder on the stack below the walked one, and the
  // shown name of the folder on top.
  FolderSteps path;
  std::string shown = folder;
  std::vector<PendingFolder> stack;

  // Lists the folder `opened`, now the name `shown`, and puts it on the stack; false when it
  // cannot be listed (reported).
  auto open = [&](const Folder& opened, FolderSteps::Step step) {
    PendingFolder pending{shown.size(), opened, std::move(step), {}, 0};
    if (ErrorCode code = platform::ListFolder(opened, pending.entries)) {
      listing.unreadable.push_back({shown, code});
      return false;
    }
    std::sort(pending.entries.begin(), pending.entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    stack.push_back(std::move(pending));
    // The level that falls out of the held ones is let go; the walk opens it again on its way
    // back.
    if (stack.size() - 1 > platform::kFoldersAWalkHolds) {
      stack[stack.size() - 1 - platform::kFoldersAWalkHolds].folder = Folder();
    }
    return true;
  };

  // Leaves the folder on top of the stack, and opens the one below again if it was let go: from
  // the folder just left, as its ".." (the very folder, when its identity is the one the walk
  // saw), else by the walk's steps from the walked folder, each checked against its identity. A
  // folder that cannot be reached so is reported, and the walk goes on above it.
  auto leave = [&] {
    Folder left = std::move(stack.back().folder);
    for (;;) {
      stack.pop_back();
      if (!path.steps.empty()) path.steps.pop_back();
      if (stack.empty()) return;
      PendingFolder& below = stack.back();
      shown.resize(below.name_length);
      if (below.folder.IsOpen()) return;
      Folder again;
      std::string identity;
      ErrorCode code = 0;
      if (stack.size() == 1) {
        again = listing.root;
      } else if (!left.IsOpen() || left.OpenParent(again) != 0 || again.Identity(identity) != 0 ||
                 identity != below.step.identity) {
        again = listing.root;
        for (const FolderSteps::Step& step : path.steps) {
          Folder next;
          if ((code = again.OpenChild(step.name, next, &step.identity)) != 0) break;
          again = std::move(next);
        }
      }
      if (code == 0) {
        below.folder = std::move(again);
        return;
      }
      // Its entries not yet walked are missing from the listing.
      listing.unreadable.push_back({shown, code});
      left = Folder();
    }
  };

  if (!open(listing.root, {})) return listing;
  while (!stack.empty()) {
    PendingFolder& top = stack.back();
    if (top.next == top.entries.size()) {
      leave();
      continue;
    }
    const FolderEntry& entry = top.entries[top.next++];
    if (entry.is_folder) {
      if (entry.is_link || entry.is_hidden || IsFolderNotEntered(entry.name) ||
          platform::IsUnlistedLink(top.folder, entry)) {
        continue;
      }
      const std::string name = platform::JoinName(shown, entry.name);
      // Entered through the folder just listed, never by its name again.
      Folder child;
      std::string identity;
      ErrorCode code = top.folder.OpenChild(entry.name, child);
      if (code == 0) code = child.Identity(identity);
      if (code != 0) {
        listing.unreadable.push_back({name, code});
        continue;
      }
      FolderSteps::Step step{entry.name, identity};
      const std::size_t parent_length = shown.size();
      shown = name;
      path.steps.push_back(step);
      // May grow the stack: `top` and `entry` are not used after this.
      if (!open(child, std::move(step))) {
        shown.resize(parent_length);
        path.steps.pop_back();
      }
      continue;
    }
    if (!entry.is_file || !IsProjectFileName(entry.name)) continue;
    if (platform::IsUnlistedLink(top.folder, entry))
      continue;  // never the user's own: no owner told
    const std::string name = platform::JoinName(shown, entry.name);
    // A link to a file is a demo only when it is the user's own (nobody else put it there) and
    // its file lies inside the walked folder (the user named that folder, not the link's target).
    FolderSteps target_folder;
    std::string target_file;
    if (entry.is_link &&
        (!entry.is_users_own || !FindInside(listing.root, entry, target_folder, target_file))) {
      continue;
    }
    std::string identity = entry.identity;
    if (identity.empty() && platform::FileIdentity(name, identity) != 0) identity = "name:" + name;
    Taken& seen = taken[identity];
    if (entry.is_link) {
      // A link stands for a file taken once: under its own name, or under the first link's.
      if (seen.own_name || seen.has_link) continue;
      seen.has_link = true;
      seen.link = listing.files.size();
      listing.files.push_back({name, path, std::move(target_folder), std::move(target_file)});
    } else {
      // The file's own name wins over a link's, since the demo's local.properties is found from
      // the name the file is written under. Each own name (a hard link) is a demo of its own.
      if (seen.has_link) dropped[seen.link] = true;
      seen.has_link = false;
      seen.own_name = true;
      listing.files.push_back({name, path, path, entry.name});
    }
    dropped.push_back(false);
  }

  std::vector<ProjectFile> kept;
  for (std::size_t i = 0; i < listing.files.size(); ++i) {
    if (!dropped[i]) kept.push_back(std::move(listing.files[i]));
  }
  listing.files = std::move(kept);
  return listing;
}

namespace {

bool SameSteps(const FolderSteps& one, const FolderSteps& other) {
  return std::equal(one.steps.begin(), one.steps.end(), other.steps.begin(), other.steps.end(),
                    [](const FolderSteps::Step& a, const FolderSteps::Step& b) {
                      return a.name == b.name && a.identity == b.identity;
                    });
}

// Opens `steps` from `root`, each folder checked against the identity the walk saw. `parent` gets
// the folder that holds the last one.
ErrorCode OpenSteps(const Folder& root, const FolderSteps& steps, Folder& folder, Folder* parent) {
  Folder current = root;
  Folder above;
  for (const FolderSteps::Step& step : steps.steps) {
    Folder next;
    if (ErrorCode code = current.OpenChild(step.name, next, &step.identity)) return code;
    above = std::move(current);
    current = std::move(next);
  }
  if (parent != nullptr) {
    if (steps.steps.empty()) {
      if (ErrorCode code = root.OpenParent(*parent)) return code;
    } else {
      *parent = std::move(above);
    }
  }
  folder = std::move(current);
  return 0;
}

}  // namespace

ErrorCode OpenListedFile(const ProjectFileListing& listing, const ProjectFile& file, Folder& folder,
                         Folder& parent, FileAt& project) {
  if (ErrorCode code = OpenSteps(listing.root, file.folder, folder, &parent)) return code;
  // Unless the listed name is a link, the file lies in that very folder, checked just now.
  Folder file_folder = folder;
  if (!SameSteps(file.file_folder, file.folder)) {
    if (ErrorCode code = OpenSteps(listing.root, file.file_folder, file_folder, nullptr)) {
      return code;
    }
  }
  project = FileAt{std::move(file_folder), file.file, false};
  return 0;
}

}  // namespace orva
