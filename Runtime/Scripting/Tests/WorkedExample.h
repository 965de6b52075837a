#pragma once
// The worked example of Platform/Aotrun/Managed.h, compiled and run by the
// tests: a realistic game behaviour (Sentry) and the behaviours it works
// with, written on the managed-code convention.
//
// The scripting API (KeltoEngine.ScriptBehaviour, WaitForSeconds, Time...)
// is built by a later issue. The classes marked STAND-IN below are the least
// of it the example needs, kept here in the tests: they are not the API.

#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/Action.h"

namespace WorkedExample
{
using namespace Aotrun;
using System::String;
using System::Collections::Generic::List;

// ---- STAND-INS for the scripting API (test only) ----

// STAND-IN for KeltoEngine.WaitForSeconds: a coroutine yields it to resume
// after that many seconds.
class WaitForSeconds : public System::Object
{
    KELTO_MANAGED_CLASS(WaitForSeconds, System::Object)
    KELTO_FIELD(public, float, m_Seconds);
    KELTO_CTOR(public, (float seconds)) { m_Seconds = seconds; }
};

// STAND-IN for KeltoEngine.Time: the test's frame loop sets it.
class Time : public System::Object
{
    KELTO_MANAGED_CLASS(Time, System::Object)
    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, float, deltaTime);
        KELTO_FIELD(public, float, time);
    };
    KELTO_STATICS(StaticFields)
};

// STAND-IN for KeltoEngine.ScriptBehaviour's script-side helpers: the real
// GetComponent and StartCoroutine are internal calls into the engine; here
// the behaviour keeps its game object's components and its coroutines, and
// the test's frame loop steps them.
class Behaviour : public ScriptingTest::EngineScriptBehaviour
{
    KELTO_MANAGED_CLASS(Behaviour, ScriptingTest::EngineScriptBehaviour)

    // The first component of class T on this behaviour's game object; null
    // when there is none.
    template<class T>
    Ref<T> GetComponent()
    {
        if (m_Components)
            for (const Ref<ScriptingTest::EngineComponent>& component : *m_Components)
                if (Ref<T> found = As<T>(component))
                    return found;
        return nullptr;
    }
    KELTO_METHOD(public, void, StartCoroutine, (Ref<System::Collections::IEnumerator> routine));

    KELTO_FIELD(internal, Ref<List<ScriptingTest::EngineComponent>>, m_Components);
    KELTO_FIELD(internal, Ref<List<System::Collections::IEnumerator>>, m_Coroutines);
};

// ---- the worked example ----

// An enumeration: its values are written once.
KELTO_ENUM(SentryMode, int32_t, Idle = 0, Patrol = 1, Alert = 2)

// A value type: a plain struct with its fields declared once.
struct Waypoint
{
    KELTO_VALUE_STRUCT(Waypoint)
    KELTO_FIELD(public, float, x);
    KELTO_FIELD(public, float, z);
    KELTO_FIELD(public, float, pause);
};

// A plain serializable class held in a field.
class Loadout : public System::Object
{
    KELTO_MANAGED_CLASS(Loadout, System::Object)
    KELTO_FIELD(public, Ref<String>, weapon);
    KELTO_FIELD(public, int32_t, magazines);
};

// A sibling behaviour the sentry finds and listens to.
class Health : public Behaviour
{
    KELTO_MANAGED_CLASS(Health, Behaviour)

    KELTO_FIELD(public, int32_t, points);
    // Raised once when the points reach zero.
    KELTO_FIELD(public, Event<System::Action<Ref<Health>>>, Died);

    KELTO_METHOD(public, void, TakeDamage, (int32_t amount));
};

class Sentry : public Behaviour
{
    KELTO_MANAGED_CLASS(Sentry, Behaviour)

    // Serialized fields of every kind: public ones, and private ones marked
    // SerializeField.
    KELTO_FIELD(public, float, turnSpeed);
    KELTO_FIELD(public, int32_t, ammo);
    KELTO_FIELD(public, bool, armed);
    KELTO_FIELD(public, double, range);
    KELTO_FIELD(public, Ref<String>, callSign);
    KELTO_FIELD(public, SentryMode, mode);
    KELTO_FIELD(public, Waypoint, post);
    KELTO_FIELD(public, Ref<ScriptingTest::EngineTransform>, target); // an engine object
    KELTO_FIELD(public, Ref<Array<float>>, burstDelays);
    KELTO_FIELD(public, Ref<List<Waypoint>>, patrol);
    KELTO_FIELD(public, Ref<Loadout>, loadout);
    KELTO_FIELD(private, int32_t, shotsFired, SerializeField, FormerlySerializedAs("m_Shots"));
    KELTO_FIELD(public, float, heat, HideInInspector);

    // Not serialized: marked so, private without SerializeField, or an event.
    KELTO_FIELD(public, int32_t, framesSeen, NonSerialized);
    KELTO_FIELD(private, Ref<Health>, health);
    KELTO_FIELD(private, float, aimAngle);
    KELTO_FIELD(public, Event<System::Action<int32_t>>, AmmoChanged);

    KELTO_CONSTANT(public, int32_t, MagazineSize, 30);

    // Fires one shot at the target: false when out of ammunition.
    KELTO_METHOD(public, bool, Fire, ());
    // A coroutine: waits, then refills the ammunition.
    KELTO_METHOD(private, Enumerator, Reload, (float seconds));
    KELTO_METHOD(private, void, OnOwnerDied, (Ref<Health> owner));

    // The parameterless constructor: C#'s field initialisers.
    void ctor();

private:
    // Messages: found by name, no registration line.
    void Awake();
    void Start();
    void Update();
};
} // namespace WorkedExample

KELTO_VALUE_TYPE(WorkedExample::SentryMode)

namespace WorkedExample
{
// Registers the example's classes in the image "Assembly-CSharp".
void RegisterWorkedExample();
} // namespace WorkedExample
