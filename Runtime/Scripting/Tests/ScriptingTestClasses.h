#pragma once
// Managed classes the scripting tests run against: a small engine assembly
// ("KeltoEngine": stand-ins for the wrapper classes, and the scripting API's
// own StackTraceUtility, UnhandledExceptionHandler and KeltoException) and a
// script assembly ("Assembly-CSharp"), plus the native engine classes they
// stand for.

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Core/KeltoException.h"
#include "ScriptingApi/Core/StackTraceUtility.h"
#include "ScriptingApi/Core/UnhandledExceptionHandler.h"

#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/ObjectDefines.h"

#include <atomic>
#include <string>

namespace ScriptingTest
{
using namespace Aotrun;

// ---- engine assembly ----

// Stand in for the scripting API's wrapper classes: the real ones bring the
// API's math types, which the script-field tests replace with their own.
class EngineObject : public System::Object
{
    KELTO_MANAGED_CLASS(EngineObject, System::Object)
    KELTO_ENGINE_OBJECT_ROOT
    KELTO_FIELD(private, int32_t, m_InstanceID);
    KELTO_FIELD(private, void*, m_CachedPtr);
};

class EngineComponent : public EngineObject
{
    KELTO_MANAGED_CLASS(EngineComponent, EngineObject)
};

class EngineTransform : public EngineComponent
{
    KELTO_MANAGED_CLASS(EngineTransform, EngineComponent)
};

class EngineBehaviour : public EngineComponent
{
    KELTO_MANAGED_CLASS(EngineBehaviour, EngineComponent)
};

class EngineScriptBehaviour : public EngineBehaviour
{
    KELTO_MANAGED_CLASS(EngineScriptBehaviour, EngineBehaviour)
};

class EngineScriptableObject : public EngineObject
{
    KELTO_MANAGED_CLASS(EngineScriptableObject, EngineObject)
};

// Registered in namespace "KeltoEngine.Audio".
class EngineAudioSource : public EngineBehaviour
{
    KELTO_MANAGED_CLASS(EngineAudioSource, EngineBehaviour)
};

// The engine's exception, stack-trace helper and unhandled-exception catcher.
using KeltoException = KeltoEngine::KeltoException;
using StackTraceUtility = KeltoEngine::StackTraceUtility;
using UnhandledExceptionHandler = KeltoEngine::UnhandledExceptionHandler;

// ---- script assembly ----

class Player : public EngineScriptBehaviour
{
    KELTO_MANAGED_CLASS(Player, EngineScriptBehaviour)
    KELTO_FIELD(public, int32_t, jumps);
    KELTO_METHOD(public, void, Explode, (Ref<System::String> message));
    // Logs an engine message from script code.
    KELTO_METHOD(public, void, Shout, (Ref<System::String> text, int32_t mode));
    KELTO_METHOD(public, int32_t, Add, (int32_t a, int32_t b));
    KELTO_METHOD(public, bool, IsReady, (bool ready));
    KELTO_METHOD(public, void, Jump, ());
};

// A script class named like an engine class.
class ScriptTransform : public EngineScriptBehaviour
{
    KELTO_MANAGED_CLASS(ScriptTransform, EngineScriptBehaviour)
};

class GameData : public EngineScriptableObject
{
    KELTO_MANAGED_CLASS(GameData, EngineScriptableObject)
};

// Not an engine object.
class Helper : public System::Object
{
    KELTO_MANAGED_CLASS(Helper, System::Object)
};

// Named "List`1" outside the core library.
class FakeList : public System::Object
{
    KELTO_MANAGED_CLASS(FakeList, System::Object)
    KELTO_FIELD(public, int32_t, first);
    KELTO_FIELD(public, int32_t, second);
};

// Registers both assemblies (idempotent; before or after the runtime starts).
void RegisterScriptingTestImages();

// ---- native engine classes ----

// The engine classes the managed ones stand for, registered under their real
// IDs and names, and one concrete class for wrapper tests. Call from the
// class callbacks stage, before RegisterAllClasses.
void RegisterScriptingTestEngineClasses();
} // namespace ScriptingTest

// An engine object that scripts can hold (class ID far above the table).
class TestScriptedAsset : public EditorExtension
{
    KELTO_DECLARE_OBJECT_WITH_ID(TestScriptedAsset, EditorExtension, 4080, false)
    TestScriptedAsset(MemLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
};

class TestOtherAsset : public EditorExtension
{
    KELTO_DECLARE_OBJECT_WITH_ID(TestOtherAsset, EditorExtension, 4081, false)
    TestOtherAsset(MemLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
};
