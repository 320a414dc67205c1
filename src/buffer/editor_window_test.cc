#include "buffer/editor_window.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

TEST(EditorWindow, CellPositionsAndWindowEdges) {
  struct Case {
    int32_t top;
    int32_t address;
    bool inside;
    int col, row;  // where the cell is painted (inside the window only)
  };
  const Case cases[] = {
      {0, 0, true, 10, 4},            // first cell
      {0, 15, true, 70, 4},           // last cell of the first row
      {0, 16, true, 10, 5},           // wraps to the next row
      {0, 255, true, 70, 19},         // last cell of the window
      {0, 256, false, 0, 0},          // first byte after it
      {0x100, 0xFF, false, 0, 0},     // last byte before it
      {0x7FF00, 0x7FF00, true, 10, 4},
      {0x7FF00, 0x7FFFF, true, 70, 19},  // the last byte of a 512 KiB buffer
      {0x108, 0x10F, true, 38, 4},     // a window that does not start on a multiple of 16
      {0x108, 0x118, true, 10, 5},
  };
  ParamBlock p{};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "top " << std::hex << c.top << " address " << c.address);
    p.edit_top = c.top;
    EXPECT_EQ(in_edit_window(p, c.address), c.inside);
    if (!c.inside) continue;
    EXPECT_EQ(edit_cell_col(p, c.address), c.col);
    EXPECT_EQ(edit_cell_row(p, c.address), c.row);
  }
}

}  // namespace
}  // namespace talveros
