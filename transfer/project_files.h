// The project files under a folder, for a batch over a whole tree of demos: which names count,
// which folders are skipped, and which links are taken, over the platform's plain listing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/error_code.h"
#include "platform/folder.h"

namespace orva {

// A folder below the walk's own, as the walk went there: the name of each folder on the way and
// the identity it saw, so that a later visit reaches the very folders the walk listed.
struct FolderSteps {
  struct Step {
    std::string name;
    std::string identity;
  };
  std::vector<Step> steps;
};

// One project file the walk found.
struct ProjectFile {
  // The walk's folder joined with the path below it, as it is shown.
  std::string name;
  // The folder that holds `name`, whose parent holds the demo's local.properties.
  FolderSteps folder;
  // The plain file that is read and written, in `file_folder`: the entry itself, or for a link the
  // file it stands for (always inside the walked tree).
  FolderSteps file_folder;
  std::string file;
};

struct ProjectFileListing {
  // The walked folder, held open from the listing on: every file below is reached from it.
  platform::Folder root;
  // In a stable order: the entries of a folder sorted by their bytes, a subfolder's files in the
  // subfolder's place.
  std::vector<ProjectFile> files;
  // Folders below that could not be read, each with its error; their files are missing above.
  struct Unreadable {
    std::string folder;
    platform::ErrorCode code;
  };
  std::vector<Unreadable> unreadable;
};

// Every project file under `folder`, at any depth: names ending in ".lpi" or ".ctpr" in any
// letter case. Folders named "backup" (any case), hidden folders and links to folders are not
// entered, so a walk never loops. A link to a file is taken only when it is the user's own and the
// file it stands for lies inside `folder`; a file reached under two names of which one is such a
// link is taken once, under its own name rather than the link's. Hard links are names of their
// own: each is a demo. A `folder` that cannot be opened is reported in `unreadable`.
ProjectFileListing ListProjectFiles(const std::string& folder);

// The folders of one file of `listing` as the walk found them: `file.folder` and its parent (for
// local.properties one folder above), and the file to read and write (not following a link).
// A folder moved or replaced since the walk gives platform::ChangedSinceFoundError().
platform::ErrorCode OpenListedFile(const ProjectFileListing& listing, const ProjectFile& file,
                                   platform::Folder& folder, platform::Folder& parent,
                                   platform::FileAt& project);

// The naming rules of the walk, the same on every platform.
bool IsProjectFileName(std::string_view name);
bool IsFolderNotEntered(std::string_view name);

}  // namespace orva
