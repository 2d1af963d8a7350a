#pragma once
// Identifiers and timestamps of the store's records.
#include <chrono>
#include <cstdint>
#include <string>

namespace store {

// A fresh identifier: 12 lower-case hexadecimal digits, different for every call of a run.
std::string new_id();

// The current UTC time as "YYYY-MM-DDTHH:MM:SS.mmmZ" (24 characters for years below 10000).
std::string now();

// The timestamp text of a moment; a moment before the Unix epoch gives the epoch.
std::string timestamp_of(std::chrono::system_clock::time_point t);

// The timestamp text of a count of milliseconds since the Unix epoch (never negative).
std::string timestamp_of_millis(uint64_t millis);

// SipHash-1-3 of a byte string under two keys; exposed for tests of the identifier hash.
uint64_t siphash13(uint64_t k0, uint64_t k1, const unsigned char* data, size_t len);

}  // namespace store
