#pragma once
// The store's raw connection, for tests and benchmarks that set up or inspect the database file
// below the store's own operations.
#include <sqlite3.h>

#include "store/store.h"

inline sqlite3* test_connection(Store& store) { return store.conn; }
