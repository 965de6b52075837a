#pragma once
// The former names of renamed serialized fields: per (class name, current
// field name), the set of names the field was stored under before. Readers
// that match stored fields by name consult it; the serialized-file reader
// matches by position and does not.
//
// The registry lives between its initialise and clean-up callbacks
// (RegisterFormerFieldNamesInitCleanup); the initialise callback enters the
// engine's own renames. Main thread.

#include <set>

struct FormerNameLess
{
    bool operator()(const char* a, const char* b) const;
};
using FormerNameSet = std::set<const char*, FormerNameLess>;

// Adds formerName to the set of (className, currentName). Registering the
// same triple twice changes nothing. The strings must outlive the registry
// (string literals) unless copy-strings is set. Without a registry: nothing.
void RegisterRenamedField(const char* className, const char* formerName, const char* currentName);
// The former names of (className, currentName); null when it has none.
const FormerNameSet* GetFormerFieldNames(const char* className, const char* currentName);

// Created with the engine's renames / freed with everything it holds.
// copyStrings: the registry keeps its own copies of former names.
void CreateFormerFieldNames(bool copyStrings = false);
void DestroyFormerFieldNames();
// Enters the create and destroy callbacks with the initialise and clean-up
// registry. Runs once; later calls do nothing.
void RegisterFormerFieldNamesInitCleanup();
