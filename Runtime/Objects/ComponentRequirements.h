#pragma once
// The fixed rules about which component classes belong together on one game
// object: the classes a class requires, the classes it may not share a game
// object with, and the classes that may appear more than once. The rules are
// rows of class names turned into class IDs through the class registry, so
// they cover exactly the registered classes; a row naming an unregistered
// class has no effect. A row for class A also applies to every registered
// class derived from A.
//
// The tables are built on the first query and rebuilt on the first query
// after the class registry's derivation data changed.
//
// Thread: main thread (the lazy build takes no lock).

#include <cstdint>
#include <vector>

// Ascending class IDs, no duplicates; empty for a class without rules.
const std::vector<int32_t>& GetRequiredComponentClasses(int32_t classID);
const std::vector<int32_t>& GetConflictingComponentClasses(int32_t classID);
// Exact membership: a class derived from a member is not a member.
bool IsComponentClassAllowedMultipleTimes(int32_t classID);
