#pragma once
// Cell values by column type: parsing typed text, display texts, number formats and dates.
#include <optional>
#include <string>
#include <string_view>

#include "views/table/table_doc.h"

namespace views::table::model {

// The nine option colours in palette order.
inline constexpr const char* kOptColors[9] = {"gray", "brown",  "orange", "yellow", "green",
                                              "blue", "purple", "pink",   "red"};

// The value for text typed or pasted into a cell of the column; null when it does not fit.
// Select and multi columns find options by name and append missing ones.
Json parse_val(Prop& col, std::string_view text, const NewId& ids);

std::optional<double> parse_number(std::string_view text);
std::optional<std::string> parse_date(std::string_view text);

// Id of the column's option named like `name` (case and diacritics ignored), made when missing.
std::string option_for(Prop& col, std::string_view name, const NewId& ids);

// Stores the value, or removes the entry when it is null, an empty text or an empty array.
void set_v(JsonMap& map, const std::string& id, Json value);
void set_v(RowCells& cells, const std::string& id, Json value);
bool is_empty(const Json& v);

std::string plain(const Prop& col, const Json& v);
std::string fmt_number(const Prop& col, bool vi, double x);
std::string group(unsigned min_dec, unsigned max_dec, bool vi, double x);
std::string num_string(const Json& v);
Json num_val(double x);
std::string dmy(std::string_view date);
std::string edit_text(const Prop& col, const Json& v);
std::string type_label(std::string_view type, bool vi);

// Takes the entry out of the map; its text when it was one.
std::optional<std::string> s_of(JsonMap& map, const std::string& key);

}  // namespace views::table::model
