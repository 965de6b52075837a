// Value tweens: no property changes; the eased value goes, every frame, to
// the method named by `updatecallback`.
#include "Game/Tweening/TweenTableReads.h"
#include "Game/Tweening/Tweener.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::Rect;
using KeltoEngine::Vector2;
using KeltoEngine::Vector3;
using namespace TweenTable;

// Eases a float, vector, colour or rectangle and leaves the result in the tween's table for the
// update callback. TweenValue checks the table and picks the mode from the type of `from`. The
// matching Generate method must run first, putting `from` in slot 0 and `to` in slot 1 of an array
// of that type. Each step then eases into slot 2 and passes it through ReportValue.
void Tweener::TweenValue(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    table = CleanArgs(table);
    // Only the presence of the keys is tested here. The mode comes from `from` alone, so `to` must
    // hold the same type for the later reads.
    if (!Has(table.Get(), "updatecallback"_s) || !Has(table.Get(), "from"_s) || !Has(table.Get(), "to"_s))
    {
        KeltoEngine::Debug::LogError(
            "Tweener.TweenValue: a value tween needs \"updatecallback\", \"from\" and \"to\"; nothing is launched."_s);
        return;
    }
    // The exact type of `from` names the mode.
    const Ref<System::Object> from = Get(table.Get(), "from"_s);
    // The match is exact, with no conversion: a boxed int matches no branch and ends in the error
    // below.
    Ref<System::String> mode;
    if (IsExactly<Vector2>(from))
        mode = "vector2"_s;
    else if (IsExactly<Vector3>(from))
        mode = "vector3"_s;
    else if (IsExactly<Rect>(from))
        mode = "rect"_s;
    else if (IsExactly<float>(from))
        mode = "float"_s;
    else if (IsExactly<Color>(from))
        mode = "colour"_s;
    else
    {
        KeltoEngine::Debug::LogError(
            "Tweener.TweenValue: \"from\" must be a float, Vector2, Vector3, Color or Rect; nothing is launched."_s);
        return;
    }
    // A table that names no easing runs linearly, so the value changes evenly with progress.
    if (!Has(table.Get(), "easing"_s))
        SetValue(table.Get(), "easing"_s, EaseKind::Linear);
    LaunchAs(target, table, "value"_s, mode);
}

// Replaces the callback parameter on each step, including one the caller put there. Slot 2 still
// holds the curve's own value at the end; only the reported value is swapped for `to`.
template<class T>
void Tweener::ReportValue(const T& current, const T& end)
{
    // Exactly `to` at the end, whatever the curve gives at 1.
    SetValue(args.Get(), "updatecallbackparam"_s, progress == 1.0f ? end : current);
}

void Tweener::GenerateFloatTargets()
{
    floatSlots = Array<float>::New(3);
    floatSlots[0] = ReadFloat(args.Get(), "from"_s);
    floatSlots[1] = ReadFloat(args.Get(), "to"_s);
    // The distance is taken without sign, so going from 10 to 4 measures 6, the same as from 4 to
    // 10.
    if (Has(args.Get(), "speed"_s))
        DurationFromSpeed(KeltoEngine::Mathf::Abs(floatSlots[0] - floatSlots[1]));
}

void Tweener::GenerateVector2Targets()
{
    vector2Slots = Array<Vector2>::New(3);
    vector2Slots[0] = Unbox<Vector2>(Get(args.Get(), "from"_s).Get());
    vector2Slots[1] = Unbox<Vector2>(Get(args.Get(), "to"_s).Get());
    // Both points are lifted to z = 0 to use the three-dimensional distance: (0, 0) to (3, 4)
    // measures 5.
    if (Has(args.Get(), "speed"_s))
        DurationFromSpeed(Vector3::Distance(Vector3(vector2Slots[0].x, vector2Slots[0].y, 0),
                                            Vector3(vector2Slots[1].x, vector2Slots[1].y, 0)));
}

void Tweener::GenerateVector3Targets()
{
    vector3Slots = Array<Vector3>::New(3);
    vector3Slots[0] = ReadVector3(args.Get(), "from"_s);
    vector3Slots[1] = ReadVector3(args.Get(), "to"_s);
    if (Has(args.Get(), "speed"_s))
        DurationFromSpeed(Vector3::Distance(vector3Slots[0], vector3Slots[1]));
}

// No distance is measured for colours, so `speed` is not read here.
void Tweener::GenerateColourValueTargets()
{
    colourSlots = Array<Color>::New(3);
    colourSlots[0] = Unbox<Color>(Get(args.Get(), "from"_s).Get());
    colourSlots[1] = Unbox<Color>(Get(args.Get(), "to"_s).Get());
}

// As with colours, `speed` is not read for rectangles.
void Tweener::GenerateRectTargets()
{
    rectSlots = Array<Rect>::New(3);
    rectSlots[0] = Unbox<Rect>(Get(args.Get(), "from"_s).Get());
    rectSlots[1] = Unbox<Rect>(Get(args.Get(), "to"_s).Get());
}

void Tweener::ApplyFloatTargets()
{
    floatSlots[2] = easeFunction->Invoke(floatSlots[0], floatSlots[1], progress);
    ReportValue(floatSlots[2], floatSlots[1]);
}

void Tweener::ApplyVector2Targets()
{
    const Vector2 start = vector2Slots[0];
    const Vector2 end = vector2Slots[1];
    // Both components use the same curve and progress, so they stay in step.
    vector2Slots[2] =
        Vector2(easeFunction->Invoke(start.x, end.x, progress), easeFunction->Invoke(start.y, end.y, progress));
    ReportValue(vector2Slots[2], end);
}

void Tweener::ApplyVector3Targets()
{
    vector3Slots[2] = EaseVector(vector3Slots[0], vector3Slots[1]);
    ReportValue(vector3Slots[2], vector3Slots[1]);
}

void Tweener::ApplyColourValueTargets()
{
    const Color start = colourSlots[0];
    const Color end = colourSlots[1];
    // Alpha is eased like the other channels, and nothing here limits a channel when the curve
    // overshoots.
    colourSlots[2] = Color(easeFunction->Invoke(start.r, end.r, progress), easeFunction->Invoke(start.g, end.g, progress),
                           easeFunction->Invoke(start.b, end.b, progress), easeFunction->Invoke(start.a, end.a, progress));
    ReportValue(colourSlots[2], end);
}

void Tweener::ApplyRectTargets()
{
    const Rect start = rectSlots[0];
    const Rect end = rectSlots[1];
    // Eases the corner and the size, not the far edges: from (0, 0, 10, 10) to (10, 0, 20, 10), a
    // linear curve at half way gives (5, 0, 15, 10).
    rectSlots[2] = Rect(easeFunction->Invoke(start.get_x(), end.get_x(), progress),
                        easeFunction->Invoke(start.get_y(), end.get_y(), progress),
                        easeFunction->Invoke(start.get_width(), end.get_width(), progress),
                        easeFunction->Invoke(start.get_height(), end.get_height(), progress));
    ReportValue(rectSlots[2], end);
}
} // namespace Game
