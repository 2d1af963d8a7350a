#pragma once
// Undo steps of the table view. A whole-table step keeps its records behind shared pointers and
// shares every record that equals one of the step recorded before it; the pointers go in runs,
// and a run that is the same as in that step is shared whole, so a hundred steps of a large table
// cost about one copy plus what changed.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "views/table/table_doc.h"

namespace views::table {

struct Snapshot {
  std::vector<model::Prop> properties;
  std::vector<model::ViewDef> views;
  model::JsonMap extra;
  using Run = std::vector<std::shared_ptr<const model::Row>>;
  static constexpr size_t kRun = 256;  // records per run; every run but the last is full
  std::vector<std::shared_ptr<const Run>> runs;
  size_t count = 0;

  const std::shared_ptr<const model::Row>& row(size_t i) const { return (*runs[i / kRun])[i % kRun]; }
};

// Takes the table apart into a snapshot, sharing the records equal to those of `like`. With
// `same_at`, sets (*same_at)[i] when record i equals record i of `like`.
std::shared_ptr<const Snapshot> snapshot(model::Table t, const Snapshot* like, std::vector<char>* same_at = nullptr);
// The same without taking the table apart: only the records that differ from `like` are copied.
std::shared_ptr<const Snapshot> snapshot_of(const model::Table& t, const Snapshot* like);
// Makes `t` the table of `s` and gives the snapshot of `t` as it was, sharing the records equal
// to those of `s`; records equal at the same index are kept in place instead of being copied.
// `same_at` as for snapshot.
std::shared_ptr<const Snapshot> swap_in(model::Table& t, const Snapshot& s, std::vector<char>* same_at);

struct UndoStep {
  enum Kind : uint8_t { Whole, Cell } kind = Whole;
  std::shared_ptr<const Snapshot> whole;  // Whole: the table before the change
  std::string row_id, prop_id;            // Cell
  std::optional<model::Prop> col_before, col_after;
  model::Json old_v, new_v;
};

}  // namespace views::table
