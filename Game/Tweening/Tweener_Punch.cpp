// Punch tweens: a swing of the amount that decays to nothing by the end.
// Position and rotation punches move by the change of the offset since the
// previous frame, so other motion adds to them; a scale punch sets the
// start scale plus the offset. The raw progress drives the curve: the entry
// points name no easing.
#include "Game/Tweening/TweenTableReads.h"
#include "Game/Tweening/Tweener.h"

#include "ScriptingApi/Core/GameObject.h"

namespace Game
{
using KeltoEngine::Mathf;
using KeltoEngine::Vector3;
using namespace TweenTable;

namespace
{
// The easing value that selects no curve.
constexpr EaseKind kNoEasing = static_cast<EaseKind>(32);

void LaunchPunch(const Ref<KeltoEngine::GameObject>& target, Ref<Hashtable> table, const Ref<System::String>& mode)
{
    table = Tweener::CleanArgs(table);
    SetValue(table.Get(), "easing"_s, kNoEasing);
    LaunchAs(target, table, "punch"_s, mode);
}
} // namespace

void Tweener::PunchPosition(Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 amount, float duration)
{
    PunchPosition(target, Hash("amount"_s, amount, "duration"_s, duration));
}

void Tweener::PunchPosition(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    LaunchPunch(target, table, "position"_s);
}

void Tweener::PunchRotation(Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 amount, float duration)
{
    PunchRotation(target, Hash("amount"_s, amount, "duration"_s, duration));
}

void Tweener::PunchRotation(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    LaunchPunch(target, table, "rotation"_s);
}

void Tweener::PunchScale(Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 amount, float duration)
{
    PunchScale(target, Hash("amount"_s, amount, "duration"_s, duration));
}

void Tweener::PunchScale(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    LaunchPunch(target, table, "scale"_s);
}

float Tweener::PunchCurve(float amplitude, float t)
{
    if (t == 0.0f || t == 1.0f)
        return 0.0f;
    const float period = 0.3f;
    const float twoPi = 6.2831855f;
    const float phase = period / twoPi * Mathf::Asin(0.0f);
    return amplitude * Mathf::Pow(2.0f, -10.0f * t) * Mathf::Sin((t * 1.0f - phase) * twoPi / period);
}

void Tweener::PunchOffset()
{
    const Vector3 amount = vector3Slots[1];
    Vector3 offset = vector3Slots[2];
    // A negative amount swings the mirror way; 0 (or no number) keeps the
    // slot as it is.
    auto swing = [&](float a, float& out) {
        if (a > 0)
            out = PunchCurve(a, progress);
        else if (a < 0)
            out = -PunchCurve(Mathf::Abs(a), progress);
    };
    swing(amount.x, offset.x);
    swing(amount.y, offset.y);
    swing(amount.z, offset.z);
    vector3Slots[2] = offset;
}

void Tweener::GeneratePunchPositionTargets()
{
    Ref<KeltoEngine::Transform> transform = get_transform();
    SetAmountSlots(5);
    vector3Slots[4] = transform->get_eulerAngles();
    vector3Slots[0] = transform->get_position();
}

void Tweener::GeneratePunchRotationTargets()
{
    SetAmountSlots(4);
    vector3Slots[0] = get_transform()->get_eulerAngles();
}

void Tweener::GeneratePunchScaleTargets()
{
    SetAmountSlots(3);
    vector3Slots[0] = get_transform()->get_localScale();
}

void Tweener::ApplyPunchPositionTargets()
{
    valueBeforeStep = get_transform()->get_position();
    PunchOffset();
    // Slot 3: the offset applied so far.
    const Vector3 move = vector3Slots[2] - vector3Slots[3];
    vector3Slots[3] = vector3Slots[2];
    TranslateFromStartAxes(move, 4);
}

void Tweener::ApplyPunchRotationTargets()
{
    Ref<KeltoEngine::Transform> transform = get_transform();
    valueBeforeStep = transform->get_eulerAngles();
    PunchOffset();
    transform->Rotate(vector3Slots[2] - vector3Slots[3],
                      coordinateSpace == KeltoEngine::Space::Self ? KeltoEngine::Space::Self : KeltoEngine::Space::World);
    vector3Slots[3] = vector3Slots[2];
    valueAfterStep = transform->get_eulerAngles();
    HandTurnToBody();
}

void Tweener::ApplyPunchScaleTargets()
{
    PunchOffset();
    get_transform()->set_localScale(vector3Slots[0] + vector3Slots[2]);
}
} // namespace Game
