#pragma once

// The player's stored dollar and experience totals. A stored value that is
// negative or not a whole number reads as 0, with a warning naming the key,
// so a damaged store cannot take the balance below zero.
namespace StoredTotals {
int Read(const char* key);
// `stored` + `earned`, held at the largest int instead of wrapping.
int Add(int stored, int earned);
}  // namespace StoredTotals
