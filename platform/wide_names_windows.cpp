#include "platform/wide_names_windows.h"

#include <utility>

namespace orva::platform {

ErrorCode FullWideName(std::wstring& name) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    DWORD length =
        ::GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return LastError();
    if (length < full.size()) {
      full.resize(length);
      name = std::move(full);
      return 0;
    }
    full.resize(length);
  }
}

std::wstring FinalWideName(HANDLE file, const std::wstring& name) {
  std::wstring resolved(MAX_PATH, L'\0');
  for (;;) {
    DWORD length =
        ::GetFinalPathNameByHandleW(file, resolved.data(), static_cast<DWORD>(resolved.size()),
                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return name;
    if (length < resolved.size()) {
      resolved.resize(length);
      return resolved;
    }
    resolved.resize(length + 1);
  }
}

}  // namespace orva::platform
