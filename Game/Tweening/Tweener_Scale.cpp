// Scale tweens: the transform's local scale, to a value, back from one, by
// an offset or a factor. A body does not take part.
#include "Game/Tweening/TweenTableReads.h"
#include "Game/Tweening/Tweener.h"

#include "ScriptingApi/Core/GameObject.h"

namespace Game
{
using KeltoEngine::Vector3;
using namespace TweenTable;

// Eases a transform's local scale between a start and an end. The entry points prepare the table
// and launch it; ScaleFrom also changes the object at once, before launch. The three Generate
// methods differ just in how they find the end, and each leaves the start in vector3Slots[0] and
// the end in [1]. ApplyScaleTargets relies on those slots, so it must run after one of them.
void Tweener::ScaleTo(Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 scale, float duration)
{
    ScaleTo(target, Hash("scale"_s, scale, "duration"_s, duration));
}

void Tweener::ScaleTo(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    table = CleanArgs(table);
    if (Has(table.Get(), "scale"_s) && IsExactly<KeltoEngine::Transform>(Get(table.Get(), "scale"_s)))
        StoreTransformSnapshot(table.Get(), Cast<KeltoEngine::Transform>(Get(table.Get(), "scale"_s)));
    LaunchAs(target, table, "scale"_s, "to"_s);
}

void Tweener::ScaleFrom(Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 scale, float duration)
{
    ScaleFrom(target, Hash("scale"_s, scale, "duration"_s, duration));
}

void Tweener::ScaleFrom(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    table = CleanArgs(table);
    Ref<KeltoEngine::Transform> transform = target->get_transform();
    // Read before the scale is overwritten, since it is the value the tween returns to.
    const Vector3 old = transform->get_localScale();
    const Vector3 from = GivenVector(table.Get(), "scale"_s, old, LocalScaleOf);
    transform->set_localScale(from);
    // Swaps the given scale for the original, so the ordinary "to" tween runs back to it. Without
    // this the object would stay at the scale it was just given.
    SetValue(table.Get(), "scale"_s, old);
    LaunchAs(target, table, "scale"_s, "to"_s);
}

void Tweener::ScaleOffset(Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 amount, float duration)
{
    ScaleOffset(target, Hash("amount"_s, amount, "duration"_s, duration));
}

void Tweener::ScaleOffset(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    table = CleanArgs(table);
    LaunchAs(target, table, "scale"_s, "offset"_s);
}

void Tweener::ScaleMultiply(Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 amount, float duration)
{
    ScaleMultiply(target, Hash("amount"_s, amount, "duration"_s, duration));
}

void Tweener::ScaleMultiply(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    table = CleanArgs(table);
    LaunchAs(target, table, "scale"_s, "multiply"_s);
}

void Tweener::GenerateScaleTargets()
{
    const Vector3 start = get_transform()->get_localScale();
    const Vector3 end = GivenVector(args.Get(), "scale"_s, start, LocalScaleOf);
    SetVectorTargets(start, end);
}

void Tweener::GenerateScaleOffsetTargets()
{
    const Vector3 start = get_transform()->get_localScale();
    // The amount is added per component: start (1, 1, 1) with (0.5, 0, 0) ends at (1.5, 1, 1).
    SetVectorTargets(start, Has(args.Get(), "amount"_s)
                                ? start + ReadVector3(args.Get(), "amount"_s)
                                : AddAxes(args.Get(), start));
}

void Tweener::GenerateScaleMultiplyTargets()
{
    const Vector3 start = get_transform()->get_localScale();
    // Here the amount is a plain factor per component: start (2, 2, 2) with (1.5, 1, 0) ends at
    // (3, 2, 0). A factor of 1 leaves an axis alone and 0 flattens it.
    SetVectorTargets(start, Has(args.Get(), "amount"_s)
                                ? Vector3::Scale(start, ReadVector3(args.Get(), "amount"_s))
                                : WithAxes(args.Get(), start, [](float value, float given) { return value * given; }));
}

void Tweener::ApplyScaleTargets()
{
    // The scale is set outright from the slots, so a change made to it by other code between steps
    // is overwritten.
    vector3Slots[2] = EaseVector(vector3Slots[0], vector3Slots[1]);
    // Ends exactly on the end scale whatever the curve gives at 1.
    get_transform()->set_localScale(progress == 1.0f ? vector3Slots[1] : vector3Slots[2]);
}
} // namespace Game
