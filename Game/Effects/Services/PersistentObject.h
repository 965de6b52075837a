#pragma once
// Game.PersistentObject: the first object carrying it lives through every
// level load; any later one is removed at the end of its first frame while
// the first lives. Game.SelfRemoverA to G remove their own object as they
// start. Main thread only.

#include "Game/SceneUtilities/Behaviours/PlainClasses.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class PersistentObject : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(PersistentObject, KeltoEngine::ScriptBehaviour)

public:
    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Ref<PersistentObject>, instance);
    };
    KELTO_STATICS(StaticFields)

    KELTO_METHOD(public_virtual, void, Start, ());
};

// Each destroys its own game object in its start step.
class SelfRemoverA : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SelfRemoverA, KeltoEngine::ScriptBehaviour)

public:
    KELTO_METHOD(public_virtual, void, Start, ());
};

class SelfRemoverB : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SelfRemoverB, KeltoEngine::ScriptBehaviour)

public:
    KELTO_METHOD(public_virtual, void, Start, ());
};

class SelfRemoverC : public EmptyBehaviourBaseA
{
    KELTO_MANAGED_CLASS(SelfRemoverC, EmptyBehaviourBaseA)

public:
    KELTO_METHOD(public_virtual, void, Start, ());
};

class SelfRemoverD : public EmptyBehaviourBaseB
{
    KELTO_MANAGED_CLASS(SelfRemoverD, EmptyBehaviourBaseB)

public:
    KELTO_METHOD(public_virtual, void, Start, ());
};

class SelfRemoverE : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SelfRemoverE, KeltoEngine::ScriptBehaviour)

public:
    KELTO_METHOD(public_virtual, void, Start, ());
};

class SelfRemoverF : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SelfRemoverF, KeltoEngine::ScriptBehaviour)

public:
    KELTO_METHOD(public_virtual, void, Start, ());
};

class SelfRemoverG : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SelfRemoverG, KeltoEngine::ScriptBehaviour)

public:
    KELTO_METHOD(public_virtual, void, Start, ());
};
} // namespace Game
