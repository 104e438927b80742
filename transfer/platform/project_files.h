// The project files under a folder, for a batch over a whole tree of demos.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"

namespace orva::platform {

// True when `name` is an existing folder (a link to one counts).
bool IsExistingFolder(const std::string& name);

struct ProjectFileListing {
  // Full names, each `folder` joined with its path below it, in a stable order: the entries of a
  // folder sorted by their bytes, a subfolder's files in the subfolder's place.
  std::vector<std::string> files;
  // Folders below that could not be read, each with its error; their files are missing above.
  struct Unreadable {
    std::string folder;
    ErrorCode code;
  };
  std::vector<Unreadable> unreadable;
};

// Every project file under `folder`, at any depth: names ending in ".lpi" or ".ctpr" in any
// letter case. Folders named "backup" (any case), hidden folders and links to folders are not
// entered, so a walk never loops; a file reached under two names (a link beside its target) is
// taken once, under its own name rather than the link's when both are found.
ProjectFileListing ListProjectFiles(const std::string& folder);

// The naming rules of the walk, the same on every platform.
bool IsProjectFileName(std::string_view name);
bool IsFolderNotEntered(std::string_view name);

// One entry of a folder, as the platform lists it.
struct FolderEntry {
  std::string name;        // without the folder part
  bool is_file = false;    // what the name stands for, links followed
  bool is_folder = false;  // likewise
  bool is_link = false;    // the entry itself is a symbolic link (or another reparse point)
  bool is_hidden = false;  // hidden by an attribute; hidden by a leading dot is the rules' part
};

// The platform's part of the walk. `folder`'s entries, "." and ".." left out, in no order.
ErrorCode ListFolder(const std::string& folder, std::vector<FolderEntry>& entries);
// The same text for every name of one file (links, hard links), to take it once.
ErrorCode FileIdentity(const std::string& name, std::string& identity);
// `name` inside `folder`, with the platform's separator.
std::string JoinName(const std::string& folder, const std::string& name);

}  // namespace orva::platform
