// The files one write into a demo touches, each reached through a folder held open, so that the
// project file that is read is the one that is written, and local.properties lands one folder
// above that very file's folder, whatever happens to the names on their way meanwhile.
#pragma once

#include <string>

#include "platform/file_system.h"
#include "project_files.h"

namespace orva {

struct DemoFiles {
  std::string project_name;  // the project file's full name, as messages show it
  platform::FileAt project;
  std::string properties_name;  // local.properties' name, as the dry run shows it
  platform::FileAt properties;
};

// The files of the demo project file `file_name` (a full name): its folder as the name leads to it
// now, every part looked at as platform::Folder::Open does, and the folder above it. Throws
// FileOpenError when the project file's folder cannot be opened, and the local.properties error
// when the folder above it cannot.
DemoFiles OpenDemoFiles(const std::string& file_name);

// The files of a demo that a folder walk found, through the folders the walk listed; throws
// FileOpenError (naming the file by `file_name`, its full name) when one of them was moved or
// replaced since.
DemoFiles OpenListedDemo(const ProjectFileListing& listing, const ProjectFile& file,
                         const std::string& file_name);

}  // namespace orva
