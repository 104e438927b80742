// What closing a window does with it; the settings store saves on caFree.
#pragma once

namespace orva {

enum TCloseAction { caNone, caHide, caFree, caMinimize };

}  // namespace orva
