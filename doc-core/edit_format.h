#pragma once
// Formatting over ranges: character marks through partial updates, and paragraph properties.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "doc-core/model.h"

namespace edit {

// A partial update of Marks. Flags: absent keeps, a value sets. Optional fields: absent keeps,
// a present empty optional clears, a present value sets.
struct MarkPatch {
  std::optional<bool> bold, italic, underline, strike, sup, sub, code;
  std::optional<std::optional<std::string>> color, background;
  std::optional<std::optional<float>> size;
  std::optional<std::optional<std::string>> font, link;
  bool operator==(const MarkPatch&) const = default;

  // Superscript and subscript exclude each other; setting both leaves subscript.
  void apply(model::Marks& marks) const;
};

void set_marks(model::Doc& doc, model::Pos a, model::Pos b, const MarkPatch& patch);
// The marks of every run touched by the range, in order; never empty (a collapsed range or one
// over empty text gives the marks typed text would take at the first position).
std::vector<model::Marks> range_marks(const model::Doc& doc, model::Pos a, model::Pos b);
// Turns the top-level paragraphs of the range into items of the kind, or off when all already are.
void toggle_list(model::Doc& doc, model::Pos a, model::Pos b, model::ListKind kind);
// Flips the check boxes of the range; false when it held no check item.
bool toggle_check(model::Doc& doc, model::Pos a, model::Pos b);
void set_type(model::Doc& doc, model::Pos a, model::Pos b, model::PType type);
void set_align(model::Doc& doc, model::Pos a, model::Pos b, model::Align align);
// +1 indents, -1 outdents: list level within 0..8, else indent in steps of 48 px within 0..480.
void indent(model::Doc& doc, model::Pos a, model::Pos b, std::int32_t step);
// Stores the line height held to 0.5..5; none (the default 1.15) for none or a value near 1.15.
void set_line_height(model::Doc& doc, model::Pos a, model::Pos b, std::optional<float> value);

}  // namespace edit
