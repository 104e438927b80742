// The files one write into a demo touches, each reached through a folder held open, so that the
// project file that is read is the one that is written, and local.properties lands one folder
// above that very file's folder, whatever happens to the names on their way meanwhile.
#pragma once

#include <string>

#include "platform/folder.h"
#include "project_files.h"

namespace orva {

// Each file with the name it is opened by and the name it is shown by, named once, here.
struct DemoFiles {
  std::string project_name;   // the project file's full name, as messages name it
  std::string project_shown;  // its name as the user gave it, as the dry run shows it
  platform::FileAt project;
  // local.properties' name as messages and the dry run give it: without the ".." of the name it
  // is opened by where the user gave the demo's name, that name itself otherwise.
  std::string properties_name;
  platform::FileAt properties;
  // For a demo a walk found: the walked folder, which a link at any of its files must not lead
  // out of. Not open for a demo named on its own.
  platform::Folder tree;
};

// The files of the demo project file `file_name` (a full name): its folder as the name leads to it
// now, every part looked at as platform::Folder::Open does, and the folder above it. `shown_name`
// is the name the user gave, from which the dry run and the messages name local.properties; empty,
// they name it by the name it is opened by. Throws FileOpenError when the project file's folder
// cannot be opened, and the local.properties error when the folder above it cannot.
DemoFiles OpenDemoFiles(const std::string& file_name, const std::string& shown_name = {});

// The files of a demo that a folder walk found, through the folders the walk listed; throws
// FileOpenError (naming the file by `file_name`, its full name) when one of them was moved or
// replaced since. The walk's `file.name` is the name they are shown by.
DemoFiles OpenListedDemo(const ProjectFileListing& listing, const ProjectFile& file,
                         const std::string& file_name);

}  // namespace orva
