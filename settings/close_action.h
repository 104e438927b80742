// What closing a window does with it; the settings store saves when the window is freed.
#pragma once

namespace orva {

enum class CloseAction { kNone, kHide, kFree, kMinimize };

}  // namespace orva
