#pragma once
// Shared by the rendering binding files: the managed classes of results and
// the registration that also records each name.

#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Objects/ScriptingFwd.h"
#include "Runtime/Scripting/ScriptingNativePointer.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include <cstdint>

class Object;

// Remembers name for GetRenderingInternalCallNames (once per name).
void NoteRenderingInternalCall(const char* name);

template<class R, class... A>
void RegisterRenderingCall(const char* name, R (*function)(A...))
{
    RegisterInternalCall(name, function);
    NoteRenderingInternalCall(name);
}

// The engine assembly's class of that name (namespace KeltoEngine); null when
// the scripting manager does not know it.
ScriptingClass* RenderingEngineClass(const char* name);

// A new array of count values of the named engine class (null without it).
ScriptingArrayPtr NewEngineValueArray(const char* className, int32_t elementSize, int32_t count);

// The object's wrapper, or null for null.
ScriptingObjectPtr WrapperOrNull(Object* object);

// The native record T of a script object that keeps one in its "m_Ptr" field
// (a text generator, a gradient): made by its Init call, freed at most once
// by its release call, noted as managed-owned in between; calls on an object
// without one raise NullReferenceException "GetRef".
template<class T>
void CreateNativeRecord(ScriptingObjectPtr object)
{
    void** field = GetScriptingNativePointerField(object);
    if (!field)
        return;
    FreeManagedOwnedRecord<T>(field);
    AdoptManagedOwnedRecord(field, new T());
}

template<class T>
void ReleaseNativeRecord(ScriptingObjectPtr object)
{
    if (void** field = GetScriptingNativePointerField(object))
        FreeManagedOwnedRecord<T>(field);
}

template<class T>
T& NativeRecordOf(ScriptingObjectPtr object)
{
    auto* record = static_cast<T*>(GetScriptingNativePointer(object));
    if (!record)
        RaiseNullException("GetRef");
    return *record;
}

// Each binding file's calls.
void RegisterCameraBindings();
void RegisterMeshBindings();
void RegisterMaterialBindings();
void RegisterTextureBindings();
void RegisterSpriteTextBindings();
void RegisterTextGeneratorBindings();
void RegisterGUIElementBindings();
void RegisterGradientBindings();
