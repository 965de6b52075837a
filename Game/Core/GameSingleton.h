#pragma once
// Game.GameSingleton<T>: the base of a component of which one should exist
// for the whole run (T derives from GameSingleton<T>). The first read of
// Instance finds the loaded T or, with none, creates a game object for it
// that survives level loads; a destroyed instance (a scene change, or a
// script destroying it) is found or created again on the next read. Only
// once the application quits does Instance answer null, with a warning, so
// nothing is created while the player shuts down.
//
// Thread: main thread; the find-or-create runs under a re-entrant lock, so
// two readers never create two components.

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Object.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/GenericDefinition.h"

#include <mutex>

namespace Game
{
using namespace Aotrun;

template<class T>
class GameSingleton : public KeltoEngine::ScriptBehaviour
{
    KELTO_GENERIC_CLASS(GameSingleton, KeltoEngine::ScriptBehaviour)

public:
    // The type argument is the deriving class, whose own record needs this
    // one first: the record names the definition only.
    static RtClass* RtRegister()
    {
        return RegisterGenericInstance<GameSingleton>(GenericDefinition("Assembly-CSharp", "Game", "GameSingleton`1"),
                                                      {});
    }
    static void RtDescribe(ClassBuilder<GameSingleton>&) {}

    static constexpr const char* kQuittingText = "GameSingleton: the application is quitting, so no ";
    static constexpr const char* kQuittingTail = " is handed out";
    static constexpr const char* kSeveralText = "GameSingleton: several instances of one singleton are loaded";
    static constexpr const char* kNamePrefix = "(singleton) ";
    static constexpr const char* kCreatedText = "GameSingleton: an instance of ";
    static constexpr const char* kCreatedText2 = " was created: ";
    static constexpr const char* kCreatedText3 = ", kept through level loads";
    static constexpr const char* kFoundText = "GameSingleton: using the instance on ";

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Ref<T>, sharedInstance);
        // The monitor's object of the find-or-create.
        KELTO_FIELD(public, Ref<System::Object>, instanceLock);
        KELTO_FIELD(public, bool, applicationIsQuitting);
    };
    KELTO_STATICS(StaticFields)
    static void cctor() { s_Statics.instanceLock = New<System::Object>(); }

    static Ref<T> get_Instance()
    {
        using KeltoEngine::Debug;
        StaticFields& s = Statics();
        if (s.applicationIsQuitting)
        {
            Debug::LogWarning(System::String::New(kQuittingText) + TypeName() + System::String::New(kQuittingTail));
            return nullptr;
        }
        std::lock_guard<std::recursive_mutex> hold(Monitor());
        if (s.sharedInstance)
            return s.sharedInstance;
        s.sharedInstance = As<T>(KeltoEngine::Object::FindObjectOfType(TypeObjectOf<T>()));
        Ref<Aotrun::ArrayOf<Ref<KeltoEngine::Object>>> all =
            KeltoEngine::Object::FindObjectsOfType(TypeObjectOf<T>());
        if (all && all->Length() > 1)
        {
            Debug::LogError(System::String::New(kSeveralText));
            return s.sharedInstance;
        }
        if (!s.sharedInstance)
        {
            Ref<KeltoEngine::GameObject> holder = New<KeltoEngine::GameObject>();
            s.sharedInstance = holder->AddComponent<T>();
            holder->set_name(System::String::New(kNamePrefix) + TypeName());
            KeltoEngine::Object::DontDestroyOnLoad(holder);
            Debug::Log(System::String::New(kCreatedText) + TypeName() + System::String::New(kCreatedText2) +
                       holder->ToString() + System::String::New(kCreatedText3));
        }
        else
        {
            Debug::Log(System::String::New(kFoundText) + s.sharedInstance->get_gameObject()->get_name());
        }
        return s.sharedInstance;
    }

    // The quitting flag is set here only: a destroy message also comes with
    // every scene change, after which the instance must still be found.
    void OnApplicationQuit() { Statics().applicationIsQuitting = true; }

private:
    static Ref<System::String> TypeName() { return TypeObjectOf<T>()->ToString(); }
    static std::recursive_mutex& Monitor()
    {
        static std::recursive_mutex monitor;
        return monitor;
    }
};
} // namespace Game
