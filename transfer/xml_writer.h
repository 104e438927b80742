// Saving a Document in the IDE's own text form (UTF-8, CR LF, two-space indent), with LF in place
// of CR LF for a document read from a file of LF line ends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/folder.h"
#include "platform/staged_file.h"
#include "xml_document.h"

namespace orva::xml {

// The largest saved form: a file the loader would refuse to read back is not written.
inline constexpr std::size_t kMaxSavedSize = platform::kMaxReadSize;

// The saved form of `document`, byte for byte.
std::string SaveToString(const Document& document);

// The same as Stage would write it for `file_name`, kept in memory: a form larger than
// kMaxSavedSize throws Stage's FileCreateError ("File too large").
std::string SaveToStringFor(const Document& document, const std::string& file_name);

// Throws the FileCreateError Stage would give the file `file` (named `file_name`) before writing
// a byte, as platform::ProbeReplaceFile foresees it; creates, opens and changes nothing.
void ProbeStage(const platform::FileAt& file, const std::string& file_name);

// A saved form written out completely beside its file and not yet put in place. Dropped without
// Commit, it leaves the file as it was and nothing beside it.
class StagedSave {
 public:
  // Puts the saved form in place. Throws FileCreateError; the file is then unchanged.
  void Commit();

 private:
  friend StagedSave Stage(const Document&, const std::string&, std::size_t);
  friend StagedSave Stage(const Document&, const platform::FileAt&, const std::string&,
                          std::size_t);
  friend StagedSave StageSaved(std::string_view, const platform::FileAt&, const std::string&);
  StagedSave(platform::StagedFile file, std::string file_name);

  platform::StagedFile file_;
  std::string file_name_;
};

// Writes the saved form of `document` for `file_name`, ready to replace it; throws
// FileCreateError (`Unable to create file "NAME": REASON`) when the file cannot be saved, also
// when the saved form would be larger than `max_size` ("File too large"). Nothing then changed.
StagedSave Stage(const Document& document, const std::string& file_name,
                 std::size_t max_size = kMaxSavedSize);
// The same for the file `file` of a held folder; `file_name` names it in errors.
StagedSave Stage(const Document& document, const platform::FileAt& file,
                 const std::string& file_name, std::size_t max_size = kMaxSavedSize);

// The same for a saved form made already (SaveToStringFor), so that a caller that needs its
// bytes does not make them twice.
StagedSave StageSaved(std::string_view saved, const platform::FileAt& file,
                      const std::string& file_name);

// Stage and Commit in one: replaces the file whole with the saved form, or leaves it unchanged
// and throws FileCreateError.
void Save(const Document& document, const std::string& file_name,
          std::size_t max_size = kMaxSavedSize);

}  // namespace orva::xml
