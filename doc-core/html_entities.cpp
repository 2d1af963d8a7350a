#include "doc-core/html_entities.h"

#include <cstdint>

#include "doc-core/html_entities_table.h"

namespace html {

namespace {

static_assert(kMaxRefName == refs::kMaxName && kMaxLegacyRefName == refs::kMaxLegacyName,
              "the bounds of the header match the generated table");

// An open-addressed index over the table, built by the compiler: one hash and usually one
// compare per lookup.
constexpr std::size_t kSlots = 8192;
static_assert(kSlots >= 2 * refs::kTable.size());

constexpr std::uint32_t hash(std::string_view s) {
  std::uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ std::uint8_t(c)) * 16777619u;
  return h;
}

// Slot -> table index + 1; 0 is an empty slot.
constexpr std::array<std::uint16_t, kSlots> kIndex = [] {
  std::array<std::uint16_t, kSlots> slots{};
  for (std::size_t i = 0; i < refs::kTable.size(); ++i) {
    std::size_t k = hash(refs::kTable[i].name) % kSlots;
    while (slots[k] != 0) k = (k + 1) % kSlots;
    slots[k] = std::uint16_t(i + 1);
  }
  return slots;
}();

}  // namespace

const NamedRef* find_named_ref(std::string_view name) {
  if (name.empty() || name.size() > kMaxRefName) return nullptr;
  for (std::size_t k = hash(name) % kSlots;; k = (k + 1) % kSlots) {
    const std::uint16_t at = kIndex[k];
    if (at == 0) return nullptr;
    const NamedRef& r = refs::kTable[at - 1];
    if (r.name == name) return &r;
  }
}

std::span<const NamedRef> named_refs() { return refs::kTable; }

}  // namespace html
