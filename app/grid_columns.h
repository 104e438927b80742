// The grid's column widths, one rule for both faces: the key column keeps its design width,
// scaled to the window's density, unless the font in use needs more for its widest key, which is
// then never cut short; the value column takes what is left of the grid.
#pragma once

namespace orva {

// The key column's width at 96 DPI, as designed.
inline constexpr int kKeyColumnDesignWidth = 100;

// The key column's width: `design_width` (kKeyColumnDesignWidth at the window's density), or
// `widest_key_width`, what the widest key cell needs in the grid's font with its margins, when
// that is more. Both in the same pixels.
int KeyColumnWidth(int design_width, int widest_key_width);

// The value column's width: what `grid_width` leaves beside the key column, never below 0.
int ValueColumnWidth(int grid_width, int key_width);

}  // namespace orva
