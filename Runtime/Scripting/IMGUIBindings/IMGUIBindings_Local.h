#pragma once
// Shared by the binding files of the immediate-mode GUI: the list of
// registered names, the managed content conversion and the native record a
// managed style (or state, offset) points at.

#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Objects/ScriptingFwd.h"

#include <vector>

struct GUIContent;

std::vector<const char*>& IMGUICallNames();

template<class R, class... A>
void RegisterIMGUICall(const char* name, R (*function)(A...))
{
    RegisterInternalCall(name, function);
    IMGUICallNames().push_back(name);
}

// The managed GUIContent as one shared native record pointing into its
// strings: valid until the next conversion, so within one call. A null
// content logs "GUIContent is null. Use GUIContent.none." and converts as
// empty.
const GUIContent& ConvertContent(ScriptingObjectPtr content);

// The address of the object's "m_NativePtr" field; null for a null object or
// a class without it.
void** NativePtrField(ScriptingObjectPtr object);

// The GUI, GUIUtility, GUIClip and GUILayoutUtility calls (GUIBindings.cpp).
void RegisterGUIInternalCalls();
