// The Linux text-editing keys in the table's cell editor and drop-down search field.
#include "fixture.h"

using namespace table_test;

namespace {

class TableTextKeys : public TableViewTest {
 protected:
  // A key pressed with Ctrl (which also sets command), as the shell passes it on.
  bool ctrl(std::string_view name, bool shift = false) {
    ViewCtx c = ctx();
    c.control = true;
    return view->key(c, name, Mods{shift, false, true});
  }
};

}  // namespace

TEST_F(TableTextKeys, TheCellEditorTakesWordAndTextEndKeys) {
  TableView& v = open();
  v.sel = std::pair<size_t, size_t>{0, 0};
  type("one two three");
  ASSERT_TRUE(v.edit);
  views::table::Field& f = v.edit->field;
  EXPECT_TRUE(ctrl("Backspace"));
  EXPECT_EQ(f.text, "one two ");
  EXPECT_TRUE(ctrl("ArrowLeft"));
  EXPECT_EQ(f.caret, 4u);
  EXPECT_TRUE(ctrl("Delete"));
  EXPECT_EQ(f.text, "one  ");
  EXPECT_TRUE(ctrl("End"));
  EXPECT_EQ(f.caret, f.text.size());
  EXPECT_TRUE(ctrl("Home", true));
  EXPECT_EQ(f.caret, 0u);
  EXPECT_EQ(f.anchor, f.text.size());
  EXPECT_TRUE(key("End"));
  EXPECT_EQ(f.caret, f.text.size());
  EXPECT_EQ(f.anchor, f.caret);
  // Still editing: the keys stayed in the field.
  EXPECT_TRUE(v.edit);
}
