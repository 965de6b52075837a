// Shake tweens: every frame the start value plus one fresh random offset,
// drawn within the amount narrowed linearly to nothing by the end. Offsets
// do not add up, so the end is the start itself.
#include "Game/Tweening/TweenTableReads.h"
#include "Game/Tweening/Tweener.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Random.h"

namespace Game
{
using KeltoEngine::Vector3;
using namespace TweenTable;

// Shakes position, scale or rotation by random offsets that shrink as progress nears 1. Each
// Generate method calls SetAmountSlots and then stores the start in vector3Slots[0]. Each Apply
// method puts the object back at that start, has DrawShakeOffset write a new offset to slot 2, and
// applies it.
void Tweener::ShakePosition(Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 amount, float duration)
{
    ShakePosition(target, Hash("amount"_s, amount, "duration"_s, duration));
}

void Tweener::ShakePosition(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    LaunchAs(target, CleanArgs(table), "shake"_s, "position"_s);
}

void Tweener::ShakeScale(Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 amount, float duration)
{
    ShakeScale(target, Hash("amount"_s, amount, "duration"_s, duration));
}

void Tweener::ShakeScale(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    LaunchAs(target, CleanArgs(table), "shake"_s, "scale"_s);
}

void Tweener::ShakeRotation(Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 amount, float duration)
{
    ShakeRotation(target, Hash("amount"_s, amount, "duration"_s, duration));
}

void Tweener::ShakeRotation(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    LaunchAs(target, CleanArgs(table), "shake"_s, "rotation"_s);
}

// Makes a new array, so callers must store the start value after this call, not before. Slot 1
// takes the amount and slot 2 is left for the offset; `count` makes room for extra slots beyond
// these.
void Tweener::SetAmountSlots(int32_t count)
{
    vector3Slots = Array<Vector3>::New(count);
    // Without `amount`, an axis the table does not name stays 0 and so gets no offset.
    vector3Slots[1] =
        Has(args.Get(), "amount"_s) ? ReadVector3(args.Get(), "amount"_s) : ReplaceAxes(args.Get(), Vector3(0, 0, 0));
}

void Tweener::DrawShakeOffset()
{
    // An amount of 4 at progress 0.25 draws from -3 to 3; at progress 1 both bounds are 0.
    const float narrowing = 1.0f - progress;
    const Vector3 amount = vector3Slots[1];
    // Three draws, x first.
    const float x = KeltoEngine::Random::Range(-amount.x * narrowing, amount.x * narrowing);
    const float y = KeltoEngine::Random::Range(-amount.y * narrowing, amount.y * narrowing);
    const float z = KeltoEngine::Random::Range(-amount.z * narrowing, amount.z * narrowing);
    vector3Slots[2] = Vector3(x, y, z);
}

void Tweener::GenerateShakePositionTargets()
{
    Ref<KeltoEngine::Transform> transform = get_transform();
    SetAmountSlots(4);
    // The angles at the start go in slot 3, the index ApplyShakePositionTargets passes to
    // TranslateFromStartAxes.
    vector3Slots[3] = transform->get_eulerAngles();
    vector3Slots[0] = transform->get_position();
}

void Tweener::GenerateShakeScaleTargets()
{
    SetAmountSlots(3);
    vector3Slots[0] = get_transform()->get_localScale();
}

void Tweener::GenerateShakeRotationTargets()
{
    SetAmountSlots(3);
    vector3Slots[0] = get_transform()->get_eulerAngles();
}

void Tweener::ApplyShakePositionTargets()
{
    Ref<KeltoEngine::Transform> transform = get_transform();
    // Read before the reset below, so it holds the position the last step left, not the start.
    valueBeforeStep = transform->get_position();
    // Without this reset each offset would add to the last, and the object would wander off.
    transform->set_position(vector3Slots[0]);
    DrawShakeOffset();
    TranslateFromStartAxes(vector3Slots[2], 3);
}

void Tweener::ApplyShakeScaleTargets()
{
    Ref<KeltoEngine::Transform> transform = get_transform();
    // The sum below reads the scale back from the transform, so the start must be restored first.
    transform->set_localScale(vector3Slots[0]);
    DrawShakeOffset();
    transform->set_localScale(transform->get_localScale() + vector3Slots[2]);
}

void Tweener::ApplyShakeRotationTargets()
{
    Ref<KeltoEngine::Transform> transform = get_transform();
    valueBeforeStep = transform->get_eulerAngles();
    // Rotate turns from the present angles, so the start has to be put back before each new
    // offset.
    transform->set_eulerAngles(vector3Slots[0]);
    DrawShakeOffset();
    // Own axes for Self alone; any other value turns about the world's.
    transform->Rotate(vector3Slots[2],
                      coordinateSpace == KeltoEngine::Space::Self ? KeltoEngine::Space::Self : KeltoEngine::Space::World);
    valueAfterStep = transform->get_eulerAngles();
    HandTurnToBody();
}
} // namespace Game
