/*
 * Labels a kind through its table row; unknown ids read `kOtherKind`.
 */
#include "store/kinds.h"

#include "base/tr.h"

namespace store {

std::string kind_label(std::string_view id) {
  const Kind& k = kind(id);
  return std::string(tr(k.vi, k.en));
}

}  // namespace store
