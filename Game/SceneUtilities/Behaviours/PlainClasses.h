#pragma once
// Classes with no operations of their own, which scenes, prefabs and
// derived classes refer to: plain behaviours, two empty bases, two holders
// of fixed settings, shells over the plugin kit's base behaviours and plain
// objects. No code reads their fields.
//
// Thread: main thread only.

#include "Game/Plugins/KitCallbackManager.h"
#include "Game/Plugins/KitGuiBehaviour.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

#define KELTO_PLAIN_CLASS(Name, Base)                                                                                  \
    class Name : public Base                                                                                           \
    {                                                                                                                  \
        KELTO_MANAGED_CLASS(Name, Base)                                                                                \
    };

KELTO_PLAIN_CLASS(PlainBehaviourA, KeltoEngine::ScriptBehaviour)
KELTO_PLAIN_CLASS(PlainBehaviourB, KeltoEngine::ScriptBehaviour)
KELTO_PLAIN_CLASS(PlainBehaviourC, KeltoEngine::ScriptBehaviour)
KELTO_PLAIN_CLASS(PlainBehaviourD, KeltoEngine::ScriptBehaviour)
// The base of a behaviour that destroys its own game object.
KELTO_PLAIN_CLASS(EmptyBehaviourBaseA, KeltoEngine::ScriptBehaviour)
// The base of a behaviour of the leaderboard manager's code.
KELTO_PLAIN_CLASS(EmptyBehaviourBaseB, KeltoEngine::ScriptBehaviour)
KELTO_PLAIN_CLASS(KitManagerShell, KitCallbackManager)
KELTO_PLAIN_CLASS(KitGuiShellA, KitGuiBehaviour)
KELTO_PLAIN_CLASS(KitGuiShellB, KitGuiBehaviour)
KELTO_PLAIN_CLASS(KitGuiShellC, KitGuiBehaviour)
KELTO_PLAIN_CLASS(PlainObjectA, System::Object)
KELTO_PLAIN_CLASS(PlainObjectB, System::Object)
KELTO_PLAIN_CLASS(PlainObjectC, System::Object)

#undef KELTO_PLAIN_CLASS

class TextSettingsHolder : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TextSettingsHolder, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<System::String>, textA);
    KELTO_FIELD(public, Ref<System::String>, textB);
    KELTO_FIELD(public, Ref<System::String>, textC);

    static constexpr const char* kTextA = "Tap to start";
    static constexpr const char* kTextB = "Loading";
    static constexpr const char* kTextC = "Please wait";
    void ctor();
};

class NumericSettingsHolder : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(NumericSettingsHolder, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, float, offset);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, target);
    KELTO_FIELD(public, float, fadeIn);
    KELTO_FIELD(public, float, scale);
    KELTO_FIELD(public, float, fadeOut);
    KELTO_FIELD(public, Ref<System::String>, label);
    KELTO_FIELD(public, int32_t, firstValue);
    KELTO_FIELD(public, int32_t, width);
    KELTO_FIELD(public, int32_t, height);

    void ctor();
};

class PlainRecordA : public System::Object
{
    KELTO_MANAGED_CLASS(PlainRecordA, System::Object)

    KELTO_FIELD(public, Ref<System::String>, name);
    KELTO_FIELD(public, int32_t, value);
    KELTO_FIELD(public, float, weight);
};

class PlainRecordB : public System::Object
{
    KELTO_MANAGED_CLASS(PlainRecordB, System::Object)

    KELTO_FIELD(public, Ref<System::String>, key);
    KELTO_FIELD(public, int32_t, value);
};
} // namespace Game
