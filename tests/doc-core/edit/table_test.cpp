#include <gtest/gtest.h>

#include "fixture.h"

using namespace fx;

namespace {
// "T{...}" of the document's first table.
std::string shape(const Doc& d) {
  for (const Block& b : d.blocks)
    if (b.is_table()) return show(doc({b}));
  return "no table";
}
}  // namespace

TEST(EditTable, InsertClampsCounts) {
  Doc d = doc({para("")});
  EXPECT_EQ(edit::insert_table(d, Pos{0, 0}, 2, 3), (Pos{0, 0}));
  EXPECT_EQ(show(d), "T{,,;,,} / ");
  Doc z = doc({para("")});
  edit::insert_table(z, Pos{0, 0}, 0, 0);
  EXPECT_EQ(shape(z), "T{}");
  Doc big = doc({para("ab")});
  EXPECT_EQ(edit::insert_table(big, Pos{0, 2}, 900, 90), (Pos{1, 0}));
  const auto& rows = big.blocks[1].as_table()->rows;
  EXPECT_EQ(rows.size(), 500u);
  EXPECT_EQ(rows[0].size(), 50u);
  EXPECT_TRUE(big.blocks.back().is_para());
  Doc cell = doc({table({{"x"}}), para("")});
  EXPECT_EQ(edit::insert_table(cell, Pos{0, 1}, 2, 2), (Pos{0, 1}));
  EXPECT_EQ(show(cell), "T{x} / ");
}

TEST(EditTable, TableAtAndTab) {
  Doc d = doc({para("p"), table({{"a", "bb"}, {"c"}}), para("q")});
  EXPECT_EQ(edit::table_at(d, 0), std::nullopt);
  EXPECT_EQ(edit::table_at(d, 2), (edit::TableAt{1, 0, 1}));
  EXPECT_EQ(edit::table_at(d, 9), std::nullopt);

  EXPECT_EQ(edit::table_next_cell(d, 1, 0, false), (Pos{2, 2}));
  EXPECT_EQ(edit::table_next_cell(d, 2, 0, false), (Pos{3, 1}));  // next row's first cell
  EXPECT_EQ(edit::table_next_cell(d, 2, 1, true), (Pos{1, 1}));
  EXPECT_EQ(edit::table_next_cell(d, 1, 1, true), (Pos{1, 1}));   // first cell: unchanged
  EXPECT_EQ(edit::table_next_cell(d, 0, 1, false), (Pos{0, 1}));  // not a cell
  EXPECT_EQ(shape(d), "T{a,bb;c}");

  // Tab in the last cell grows the table by a row as wide as the last row's spans.
  d.blocks[1].as_table()->rows[1][0].colspan = 3;
  EXPECT_EQ(edit::table_next_cell(d, 3, 1, false), (Pos{4, 0}));
  EXPECT_EQ(shape(d), "T{a,bb;c;,,}");
  EXPECT_EQ(d.blocks[1].as_table()->rows[1][0].colspan, 3);
}

TEST(EditTable, InsertRowsAndColumns) {
  Doc d = doc({table({{"a", "b", "c"}, {"d"}})});
  // Above row 0 with the caret in cell 2: the caret stays in column 2 of the new row.
  EXPECT_EQ(edit::table_insert_row(d, 2, 1, false), (Pos{2, 0}));
  EXPECT_EQ(shape(d), "T{,,;a,b,c;d}");

  Doc spans = doc({table({{"a", "b", "c"}})});
  spans.blocks[0].as_table()->rows[0][1].colspan = 2;
  spans.blocks[0].as_table()->rows[0][1].rowspan = 3;
  EXPECT_EQ(edit::table_insert_row(spans, 2, 0, true), (Pos{5, 0}));
  EXPECT_EQ(shape(spans), "T{a,b,c;,,,}");
  EXPECT_EQ(spans.blocks[0].as_table()->rows[0][1].colspan, 2);
  EXPECT_EQ(spans.blocks[0].as_table()->rows[0][1].rowspan, 3);

  // Right of the last cell: every row gets a cell, short rows at their end.
  Doc cols = doc({table({{"a", "b", "c"}, {"d"}, {"e", "f", "g", "h"}})});
  EXPECT_EQ(edit::table_insert_col(cols, 2, 0, true), (Pos{3, 0}));
  EXPECT_EQ(shape(cols), "T{a,b,c,;d,;e,f,g,,h}");
  EXPECT_EQ(edit::table_insert_col(cols, 4, 0, false), (Pos{5, 0}));
  EXPECT_EQ(shape(cols), "T{,a,b,c,;,d,;,e,f,g,,h}");
}

TEST(EditTable, DeleteRowsColumnsAndTables) {
  Doc d = doc({table({{"a", "b"}, {"c", "d"}, {"e"}}), para("after")});
  EXPECT_EQ(edit::table_delete_row(d, 4, 0), (Pos{2, 0}));  // last row: caret in the new last row
  EXPECT_EQ(shape(d), "T{a,b;c,d}");
  EXPECT_EQ(edit::table_delete_row(d, 0, 0), (Pos{0, 0}));
  EXPECT_EQ(shape(d), "T{c,d}");
  EXPECT_EQ(edit::table_delete_row(d, 1, 0), (Pos{0, 0}));  // the only row: the whole table
  EXPECT_EQ(show(d), "after");

  Doc c = doc({table({{"a", "b", "c"}, {"x"}, {"d", "e"}})});
  EXPECT_EQ(edit::table_delete_col(c, 2, 0), (Pos{1, 0}));
  EXPECT_EQ(shape(c), "T{a,b;x;d,e}");
  EXPECT_EQ(edit::table_delete_col(c, 0, 0), (Pos{0, 0}));
  EXPECT_EQ(shape(c), "T{b;x;e}");
  EXPECT_EQ(edit::table_delete_col(c, 0, 0), (Pos{0, 0}));  // every row has one cell
  EXPECT_EQ(show(c), "");

  Doc r = doc({para("p"), table({{"a"}}), rule(), para("z")});
  EXPECT_EQ(edit::table_delete(r, 1, 0), (Pos{1, 0}));
  EXPECT_EQ(show(r), "p /  / --- / z");
  Doc last = doc({table({{"a"}})});
  EXPECT_EQ(edit::table_delete(last, 0, 0), (Pos{0, 0}));
  EXPECT_EQ(show(last), "");
  Doc np = doc({table({{"a"}}), para("next")});
  EXPECT_EQ(edit::table_delete(np, 0, 0), (Pos{0, 0}));
  EXPECT_EQ(show(np), "next");
  EXPECT_EQ(edit::table_delete(np, 0, 3), (Pos{0, 3}));  // not a cell: unchanged
  EXPECT_EQ(edit::table_delete_row(np, 7, 1), (Pos{7, 1}));
}
