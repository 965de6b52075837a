#pragma once
// ScriptClassKind: what a script class is, as far as script components are
// concerned; the negative kinds say why a class cannot be used.

#include <cstdint>
#include <string>

// What a script class is, as far as script components are concerned.
enum ScriptClassKind : int32_t
{
    ScriptBehaviourClass = 0,
    ScriptableObjectClass = 1,
    ClassNotInitialized = -1,
    ClassNotDerived = -2,
    ClassDoesNotExist = -3,
    ClassIsAbstract = -4,
    ClassIsInterface = -5,
    ClassIsGeneric = -6,
    ScriptMissing = -7,
};

// True for ScriptBehaviourClass and ScriptableObjectClass.
bool IsValidScriptClassKind(int32_t kind);
// The text that reports an unusable kind, with className (or "Unknown" when
// it is empty) filled in; empty for the valid kinds and unknown values.
std::string GetScriptClassKindMessage(int32_t kind, const std::string& className);
