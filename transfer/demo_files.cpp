#include "demo_files.h"

#include "errors.h"
#include "platform/path_rules.h"
#include "sdk_location_file.h"
#include "sdk_location_path.h"

namespace orva {
namespace {

constexpr char kPropertiesFileName[] = "local.properties";

}  // namespace

DemoFiles OpenDemoFiles(const std::string& file_name, const std::string& shown_name) {
  DemoFiles demo;
  demo.project_name = file_name;
  demo.project_shown = shown_name.empty() ? file_name : shown_name;
  const std::string opened_properties = sdk_location::native::SdkLocationFilePath(file_name);
  demo.properties_name =
      shown_name.empty() ? opened_properties : ShownSdkLocationFilePath(shown_name);
  if (platform::ErrorCode code = platform::OpenFileAt(file_name, demo.project)) {
    throw FileOpenError(file_name, platform::ErrorText(code));
  }
  // local.properties one folder above: the parent of the very folder the project file is in
  // when the name has a folder part, as "FOLDER/../local.properties" finds it.
  platform::ErrorCode code = 0;
  if (path_rules::FolderWithSeparator(file_name).empty()) {
    code = platform::OpenFileAt(opened_properties, demo.properties);
  } else {
    demo.properties.name = kPropertiesFileName;
    code = demo.project.folder.OpenParent(demo.properties.folder);
  }
  if (code != 0) throw SdkLocationFileError(code);
  return demo;
}

DemoFiles OpenListedDemo(const ProjectFileListing& listing, const ProjectFile& file,
                         const std::string& file_name) {
  DemoFiles demo;
  demo.project_name = file_name;
  demo.project_shown = file.name;
  demo.properties_name = ShownSdkLocationFilePath(file.name);
  demo.tree = listing.root;
  platform::Folder folder;
  platform::Folder parent;
  if (platform::ErrorCode code = OpenListedFile(listing, file, folder, parent, demo.project)) {
    throw FileOpenError(file_name, platform::ErrorText(code));
  }
  demo.properties = platform::FileAt{parent, kPropertiesFileName};
  return demo;
}

}  // namespace orva
