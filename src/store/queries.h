#pragma once
// Statement pieces shared by several store operations.

namespace store {

// The hidden folders of space ?1: those in the trash and, repeatedly, the folders under them.
// UNION drops repeats, so a cycle of parents in damaged data ends the walk.
inline constexpr const char* dead_cte =
    "WITH RECURSIVE dead(id) AS (SELECT id FROM folder WHERE space_id = ?1 AND deleted_at IS NOT "
    "NULL UNION SELECT f.id FROM folder f JOIN dead d ON f.parent_id = d.id)";

// A trashed folder ?1 and every folder below it; empty when ?1 is not in the trash.
inline constexpr const char* sub_cte =
    "WITH RECURSIVE sub(id) AS (SELECT id FROM folder WHERE id = ?1 AND deleted_at IS NOT NULL "
    "UNION SELECT f.id FROM folder f JOIN sub s ON f.parent_id = s.id)";

// The trashed folders among the ids of the JSON array ?1 and every folder below them.
inline constexpr const char* subs_cte =
    "WITH RECURSIVE sub(id) AS (SELECT f.id FROM folder f JOIN json_each(?1) j ON f.id = j.value WHERE "
    "f.deleted_at IS NOT NULL UNION SELECT f.id FROM folder f JOIN sub s ON f.parent_id = s.id)";

}  // namespace store
