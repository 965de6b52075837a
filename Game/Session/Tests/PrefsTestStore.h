#pragma once
// An in-memory player-preference store behind KeltoEngine.PlayerPrefs's
// internal calls, for the session data tests and fuzz target: numbers and
// texts as the device's store keeps them (a read of the other kind gives the
// default), every write recorded in order, and keys the test makes refuse.
// Install() registers the calls; call it before the first preference use.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace PrefsTest
{
using Value = std::variant<int32_t, std::string>;

struct Store
{
    std::map<std::string, Value> values;
    std::vector<std::string> writes;   // keys, in write order
    std::set<std::string> refused;     // writes to these keys fail
};

void Install();
Store& TheStore();
// Empties values, writes and refusals.
void Reset();

void Remove(const std::string& key);
std::optional<Value> Find(const std::string& key);
// The text stored under key, or nullopt when absent or a number.
std::optional<std::string> Text(const std::string& key);
std::optional<int32_t> Number(const std::string& key);
} // namespace PrefsTest
