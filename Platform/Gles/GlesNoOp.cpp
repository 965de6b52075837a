// The no-op table: every function does nothing and answers zero, except the
// driver questions a script answers (strings, integers, which functions
// exist).

#include "Platform/Gles/GlesFunctions.h"

#include "Platform/Gles/GlesFunctions_Local.h"

#include <algorithm>
#include <cstring>

namespace
{
// Takes a parenthesised argument list from the macro, even an empty one, so that the no-op bodies
// use their parameters.
template <class... T>
void Discard(const T&...)
{
}

namespace NoOp
{
#define KELTO_GL_FUNCTION(ReturnType, name, parameters, arguments, requirement) \
    ReturnType GL_APIENTRY name parameters                                      \
    {                                                                           \
        Discard arguments;                                                      \
        return GlesZero<ReturnType>();                                          \
    }
#include "Platform/Gles/GlesFunctionList.h"
#undef KELTO_GL_FUNCTION
} // namespace NoOp

struct NoOpState
{
    bool scripted = false;
    GlesNoOpScript script;
    // Rebuilt in place, so pointers to it stay valid across script changes.
    GlesFunctions table;
};

// Created on first use, because g_GlesFunctions asks for the table during static initialisation.
NoOpState& State()
{
    static NoOpState s_State;
    return s_State;
}

// The answer points into the script's own string and is valid until the script is replaced or
// reset.
const GLubyte* GL_APIENTRY ScriptedGetString(GLenum name)
{
    const NoOpState& state = State();
    auto it = state.script.strings.find(name);
    return it == state.script.strings.end() ? nullptr : reinterpret_cast<const GLubyte*>(it->second.c_str());
}

void GL_APIENTRY ScriptedGetIntegerv(GLenum name, GLint* data)
{
    const NoOpState& state = State();
    auto it = state.script.integers.find(name);
    if (it == state.script.integers.end() || !data)
        return;
    // Writes as many values as the script lists, so data must have room for them all.
    std::copy(it->second.begin(), it->second.end(), data);
}

// The missing list wins over the other rules. With api 2 and GL_EXTENSIONS scripted as
// "GL_EXT_debug_marker", glPushGroupMarkerEXT is present, glDiscardFramebufferEXT is null for want
// of its extension, and glBlitFramebuffer is null because 3 > 2.
void Build(NoOpState& state)
{
    const GlesNoOpScript& script = state.script;
    auto extensions = script.strings.find(GL_EXTENSIONS);
    const bool gateExtensions = state.scripted && extensions != script.strings.end();
    const auto present = [&](const char* name, const GlesRequirement& requirement) {
        if (!state.scripted)
            return true;
        if (std::find(script.missing.begin(), script.missing.end(), name) != script.missing.end())
            return false;
        if (requirement.extensions)
            return !gateExtensions || IsGlesRequirementMet(requirement, script.api, extensions->second);
        return requirement.version <= script.api;
    };
#define KELTO_GL_FUNCTION(ReturnType, name, parameters, arguments, requirement) \
    state.table.name = present(#name, requirement) ? &NoOp::name : nullptr;
#include "Platform/Gles/GlesFunctionList.h"
#undef KELTO_GL_FUNCTION
    // Replaced only where present, so a function the script removed stays null.
    if (state.table.glGetString)
        state.table.glGetString = &ScriptedGetString;
    if (state.table.glGetIntegerv)
        state.table.glGetIntegerv = &ScriptedGetIntegerv;
}
} // namespace

GlesFunctions* GetGlesNoOpTable()
{
    NoOpState& state = State();
    static bool s_Built = false;
    if (!s_Built)
    {
        Build(state);
        s_Built = true;
    }
    return &state.table;
}

// Without a scripted GL_EXTENSIONS this is null and GlesHasExtension answers false, even though
// the table then keeps the extension functions not listed as missing.
const std::string* GetGlesNoOpExtensions()
{
    const NoOpState& state = State();
    auto it = state.script.strings.find(GL_EXTENSIONS);
    return state.scripted && it != state.script.strings.end() ? &it->second : nullptr;
}

void SetGlesNoOpScript(const GlesNoOpScript& script)
{
    NoOpState& state = State();
    state.script = script;
    state.scripted = true;
    // Must come before the refresh: the profile layer copies the table's contents and recording
    // mirrors its nulls, so both would otherwise keep the old script's shape.
    Build(state);
    RefreshGlesTable();
}

void ResetGlesNoOpScript()
{
    NoOpState& state = State();
    state.script = GlesNoOpScript();
    state.scripted = false;
    Build(state);
    RefreshGlesTable();
}
