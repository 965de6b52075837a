#pragma once
// What the parts of the GL table (loader and modes, no-op answers, recording)
// share. Kit-internal.

#include "Platform/Gles/GlesFunctions.h"

#include <string>
#include <type_traits>

// When a function of the list exists on a context.
struct GlesRequirement
{
    int version;            // 2 or 3; 0 for an extension function
    const char* extensions; // blank-separated names, any of which provides it; null for core
};
#define KELTO_GL_ES2 GlesRequirement{2, nullptr}
#define KELTO_GL_ES3 GlesRequirement{3, nullptr}
#define KELTO_GL_EXT(names) GlesRequirement{0, names}

// Whether the blank-separated list holds word as a whole word.
bool GlesListHasWord(const std::string& list, const char* word);
// Whether a context of api with that extension string has the function.
bool IsGlesRequirementMet(const GlesRequirement& requirement, int api, const std::string& extensions);

// The no-op table as the script in force shapes it, and the script's
// extension string (null when it scripts none).
GlesFunctions* GetGlesNoOpTable();
const std::string* GetGlesNoOpExtensions();

// Fills out with recording wrappers around target (null where target is).
void MakeGlesRecordingTable(GlesFunctions* target, bool checkErrors, GlesFunctions& out);

// Returns zero of a function's return type (nothing for void).
template <class T>
T GlesZero()
{
    if constexpr (!std::is_void_v<T>)
        return T{};
}

// Rebuilds the table in force from the mode, the real table, the no-op
// script, the profile and recording.
void RefreshGlesTable();
