// Column operations of the table document: add, delete, change type.
#include <algorithm>

#include "views/table/cells.h"
#include "views/table/table_doc.h"

namespace views::table::model {

// The label itself is the first choice of name, and numbering starts at 2: "Text", "Text 2", "Text
// 3". The rows are not touched, since a missing cell already counts as empty.
std::string Table::add_prop(const std::string& type, const NewId& ids, bool vi) {
  const std::string label = type_label(type, vi);
  std::string name = label;
  auto named = [&](const std::string& n) {
    return std::any_of(properties.begin(), properties.end(), [&](const Prop& p) { return p.name == n; });
  };
  for (int k = 2; named(name); ++k) name = label + " " + std::to_string(k);
  std::string id = short_id(ids, [&](const std::string& s) { return prop(s) != nullptr; });
  Prop p = Prop::make(id, name, type);
  if (type == "number") p.extra["fmt"] = "plain";
  properties.push_back(std::move(p));
  return id;
}

// Removes the column together with what refers to it: its cells, and in each view the sorts, the
// hidden entry, the filters and the grouping. The title column is refused.
bool Table::delete_prop(std::string_view id) {
  auto i = prop_idx(id);
  if (!i || properties[*i].type == "title") return false;
  // Copied before the erase, because id may point into the very column that is being removed.
  const std::string pid(id);
  properties.erase(properties.begin() + static_cast<std::ptrdiff_t>(*i));
  for (auto& r : rows) r.v.erase(pid);
  for (auto& v : views) {
    std::erase_if(v.sort, [&](const Sort& s) { return s.pid == pid; });
    std::erase(v.hidden, pid);
    auto f = v.extra.find("filters");
    if (f != v.extra.end() && f->second.is_array()) {
      auto& arr = f->second.get_ref<Json::array_t&>();
      std::erase_if(arr, [&](const Json& e) {
        // Filters that are not objects, or that have no text "pid", are left alone.
        if (!e.is_object()) return false;
        auto p = e.find("pid");
        return p != e.end() && p->is_string() && p->get_ref<const std::string&>() == pid;
      });
    }
    auto g = v.extra.find("groupBy");
    if (g != v.extra.end() && g->second.is_string() && g->second.get_ref<const std::string&>() == pid) v.extra.erase(g);
  }
  return true;
}

// Builds the new column beside the old one, converts the cells and swaps the column in last.
bool Table::retype(std::string_view id, const std::string& type, const NewId& ids) {
  auto i = prop_idx(id);
  if (!i) return false;
  const Prop old = properties[*i];
  if (type == old.type || old.type == "title" || type == "title") return false;

  Prop np = Prop::make(old.id, old.name, type);
  np.width = old.width;
  if (type == "number") np.extra["fmt"] = "plain";
  // Keeping the options keeps the ids stored in the cells valid between select and multi.
  if (type == "select" || type == "multi") np.options = old.options;

  auto convert = [&](const Json& v) -> Json {
    if (type == "person") return Json();
    if (old.type == "multi" && type == "select") {
      // Only the first entry survives the change from multi to select.
      if (!v.is_array() || v.empty() || !v[0].is_string()) return Json();
      const std::string& first = v[0].get_ref<const std::string&>();
      if (np.opt(first)) return first;
      if (const Opt* o = old.opt(first)) return parse_val(np, o->name, ids);
      return parse_val(np, "", ids);
    }
    if (old.type == "files") {
      if (!v.is_array()) return parse_val(np, plain(old, v), ids);
      std::string joined;
      bool first = true;
      for (const auto& e : v) {
        if (!e.is_string()) continue;
        if (!first) joined += "\n";
        first = false;
        joined += e.get_ref<const std::string&>();
      }
      return parse_val(np, joined, ids);
    }
    if (old.type == "select" && type == "multi") {
      if (v.is_string() && np.opt(v.get_ref<const std::string&>())) return Json::array({v});
      return parse_val(np, plain(old, v), ids);
    }
    // plain would give the grouped display text here, so the bare digits are taken instead.
    if (old.type == "number" && type == "text") return num_string(v);
    // Only a ticked box carries over, as the word "có"; a number or date column cannot parse that
    // and ends up empty.
    if (old.type == "checkbox") return v.is_boolean() && v.get<bool>() ? parse_val(np, "có", ids) : Json();
    return parse_val(np, plain(old, v), ids);
  };

  for (auto& r : rows) {
    if (!r.v.count(old.id)) continue;
    const Json c = r.v.get(old.id);
    if (c.is_null()) continue;
    // A conversion that gives null removes the cell.
    set_v(r.v, old.id, convert(c));
  }
  // This must come after the loop, because convert can still append options to np.
  properties[*i] = std::move(np);
  return true;
}

}  // namespace views::table::model
