/*
 * Divides the grid's width: of 300 with a key column of 120, values get 180.
 */
#include "grid_columns.h"

#include <algorithm>

namespace orva {

int KeyColumnWidth(int design_width, int widest_key_width) {
  return std::max(design_width, widest_key_width);
}

int ValueColumnWidth(int grid_width, int key_width) { return std::max(0, grid_width - key_width); }

}  // namespace orva
