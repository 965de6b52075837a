// The worked example's method bodies and registrations.
#include "Runtime/Scripting/Tests/WorkedExample.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace WorkedExample
{
void Behaviour::StartCoroutine(Ref<System::Collections::IEnumerator> routine)
{
    // As the engine does: the first step runs at once; a routine that has
    // not ended is kept for the frame loop.
    if (!routine->MoveNext())
        return;
    if (!m_Coroutines)
        m_Coroutines = New<List<System::Collections::IEnumerator>>();
    m_Coroutines->Add(routine);
}

void Health::TakeDamage(int32_t amount)
{
    const bool wasAlive = points > 0;
    points -= amount;
    if (wasAlive && points <= 0)
        Died(this);
}

void Sentry::ctor()
{
    turnSpeed = 90.0f;
    ammo = MagazineSize;
    range = 25.0;
    callSign = "Sentry"_s;
    burstDelays = Array<float>::New({0.1f, 0.25f});
    patrol = New<List<Waypoint>>();
    loadout = New<Loadout>();
    loadout->weapon = "Repeater"_s;
}

void Sentry::Awake()
{
    health = GetComponent<Health>();
    if (health)
        health->Died += System::Action<Ref<Health>>::From<&Sentry::OnOwnerDied>(this);
}

void Sentry::Start()
{
    if (patrol->Count() > 0)
        post = patrol[0];
    mode = SentryMode::Patrol;
    armed = false;
    StartCoroutine(Reload(0.5f)); // armed once it has loaded
}

void Sentry::Update()
{
    ++framesSeen;
    const float deltaTime = Time::Statics().deltaTime;
    heat = heat > deltaTime ? heat - deltaTime : 0.0f;
    // Tracks the target without testing it first: when the target is null,
    // the engine logs the NullReferenceException and the next frame runs.
    const int32_t tracked = target->GetHashCode();
    aimAngle += turnSpeed * deltaTime * (Rem(tracked, 2) == 0 ? 1.0f : -1.0f);
    if (armed && mode == SentryMode::Alert && heat <= 0.0f)
        Fire();
}

bool Sentry::Fire()
{
    if (ammo <= 0)
        return false;
    ammo -= 1;
    shotsFired += 1;
    heat += burstDelays[Rem(shotsFired, burstDelays->Length())];
    AmmoChanged(ammo);
    if (ammo == 0)
        StartCoroutine(Reload(1.5f));
    return true;
}

Enumerator Sentry::Reload(float seconds)
{
    armed = false;
    co_yield New<WaitForSeconds>(seconds);
    ammo = MagazineSize;
    if (loadout)
        loadout->magazines -= 1;
    armed = health ? health->points > 0 : true;
    mode = SentryMode::Alert;
}

void Sentry::OnOwnerDied(Ref<Health>)
{
    armed = false;
    mode = SentryMode::Idle;
}

void RegisterWorkedExample()
{
    Sentry::GetClass();
    Health::GetClass();
    WaitForSeconds::GetClass();
    Time::GetClass();
}
} // namespace WorkedExample

KELTO_REGISTER_CLASS(WorkedExample::WaitForSeconds, "KeltoEngine", "WorkedExample", "WaitForSeconds") {}
KELTO_REGISTER_CLASS(WorkedExample::Time, "KeltoEngine", "WorkedExample", "Time") {}
KELTO_REGISTER_CLASS(WorkedExample::Behaviour, "KeltoEngine", "WorkedExample", "Behaviour") {}

// What C# writes on the class itself stays in the body: [Serializable].
KELTO_REGISTER_VALUE_TYPE(WorkedExample::SentryMode, "Assembly-CSharp", "", "SentryMode") {}
KELTO_REGISTER_CLASS(WorkedExample::Waypoint, "Assembly-CSharp", "", "Waypoint")
{
    c.Serializable();
}
KELTO_REGISTER_CLASS(WorkedExample::Loadout, "Assembly-CSharp", "", "Loadout")
{
    c.Serializable();
}
KELTO_REGISTER_CLASS(WorkedExample::Health, "Assembly-CSharp", "", "Health") {}
KELTO_REGISTER_CLASS(WorkedExample::Sentry, "Assembly-CSharp", "", "Sentry") {}
