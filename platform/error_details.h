// Errors of the file layer's own that carry what they are about (a folder's name, a file's
// owner), shared by both platforms. A code stays an int: it indexes a table of texts that every
// such error of the process adds to, one entry for each different text.
#pragma once

#include <string>

#include "platform/error_code.h"

namespace orva::platform {

// The layer's errors of its own without a detail, on both platforms.
inline constexpr ErrorCode kNotRegularFile = kOwnErrorBit | 1;
inline constexpr ErrorCode kChangedSinceFound = kOwnErrorBit | 2;
inline constexpr ErrorCode kOtherUsersFile = kOwnErrorBit | 3;  // without the owner's name
// Another user's file or link at the name a copy is kept under, which the move over it would take
// from them.
inline constexpr ErrorCode kOtherUsersFileThere = kOwnErrorBit | 4;
// A folder that is not the user's alone: another user's, or one others may write into.
inline constexpr ErrorCode kNotPrivateFolder = kOwnErrorBit | 5;
// A link followed out of the folder a walk was given.
inline constexpr ErrorCode kLinkLeadsOut = kOwnErrorBit | 6;
// Another user's link, without the owner's name.
inline constexpr ErrorCode kOtherUsersLink = kOwnErrorBit | 7;
// A file that was not there when a write began and that another program made at its name before
// the write could: left as that program wrote it, the write's own new file dropped.
inline constexpr ErrorCode kCreatedMeanwhile = kOwnErrorBit | 8;

// The code of the error whose text is `text`, standing on the system's error `system` (0 when it
// stands on none). The same text and system error always give the same code, so that a check and
// the write it foresees report equal codes. Should the table ever hold too many texts, `fallback`
// is given instead.
ErrorCode DetailedError(ErrorCode system, const std::string& text, ErrorCode fallback);

// The text and the system's error of a code DetailedError gave; false for any other code.
bool FindDetail(ErrorCode code, std::string& text, ErrorCode& system);

// A folder that refused a new file, or the move of one over an old one: the folder's name and the
// system's reason `system` (its text is `system_text`).
ErrorCode FolderRefusedError(const std::string& folder, const char* what, ErrorCode system,
                             const std::string& system_text);

}  // namespace orva::platform
