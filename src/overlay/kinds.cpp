/*
 * Turns a kind's id into a label in the interface language, trying the creatable kinds first and
 * then a local table of kinds that `kNewKinds` lacks.
 */
#include "overlay/kinds.h"

#include "base/tr.h"

namespace overlay {

std::string kind_label(std::string_view kind) {
  for (const NewKind& k : kNewKinds)
    if (k.kind == kind) return std::string(tr(k.vi, k.en));
  struct Other {
    std::string_view kind, vi, en;
  };
  static constexpr Other others[] = {
      {"file", "Tệp", "File"},        {"folder", "Thư mục", "Folder"},   {"ds", "Design System", "Design System"},
      {"design", "Design", "Design"}, {"animate", "Animate", "Animate"},
  };
  for (const Other& o : others)
    if (o.kind == kind) return std::string(tr(o.vi, o.en));
  // Unlisted ids end here, an empty one included.
  return std::string(tr("Mục", "Item"));
}

}  // namespace overlay
