// Colour, fade and camera-fade tweens: the colour of a GUI texture, a GUI
// text, every material of a renderer or a light, on the object and (unless
// `withchildren` is false) on every descendant, each with a tween of its own.
#include "Game/Tweening/TweenColourTargets.h"
#include "Game/Tweening/TweenTableReads.h"
#include "Game/Tweening/Tweener.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Rendering/Light.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Enum.h"

#include <string>

namespace Game
{
using KeltoEngine::Color;
using namespace TweenTable;

namespace TweenColour
{
// Starts, steps and finishes colour tweens on whichever component of an object carries a colour.
// The `To` and `From` entry points run themselves on the children, default the easing to linear
// and launch a tween of kind `colour`, mode `to`; the fade and camera-fade forms only prepare a
// table and go through them. Once a tween runs, GenerateColourTargets fills `colourSlots` and
// ApplyColourTargets eases from it. The component is the first match of GUI texture, GUI text,
// renderer, light, so an object with both a texture and a light has only its texture coloured. The
// followers launch nothing and write a damped colour at once.
ColourHolder FindHolder(KeltoEngine::GameObject* object)
{
    if (Ref<KeltoEngine::GUITexture> texture = object->GetComponent<KeltoEngine::GUITexture>())
        return {Holder::GuiTexture, texture};
    if (Ref<KeltoEngine::GUIText> text = object->GetComponent<KeltoEngine::GUIText>())
        return {Holder::GuiText, text};
    if (Ref<KeltoEngine::Renderer> renderer = object->GetComponent<KeltoEngine::Renderer>())
        return {Holder::Renderer, renderer};
    if (Ref<KeltoEngine::Light> light = object->GetComponent<KeltoEngine::Light>())
        return {Holder::Light, light};
    return {};
}

namespace
{
// A renderer's first material instance, or null when it has no slot (a
// renderer without materials gets no colour, and none is made for it).
Ref<KeltoEngine::Material> FirstMaterial(const Ref<KeltoEngine::Component>& component)
{
    Ref<KeltoEngine::Renderer> renderer = Cast<KeltoEngine::Renderer>(component);
    if (renderer->get_sharedMaterials()->Length() == 0)
        return nullptr;
    return renderer->get_material();
}
} // namespace

// Speaks for the first material alone when the holder is a renderer. With no holder, or a renderer
// without materials, the answer is transparent black, so a caller cannot tell that case from a
// real (0, 0, 0, 0).
Color ReadMainColour(const ColourHolder& holder)
{
    switch (holder.kind)
    {
    case Holder::GuiTexture:
        return Cast<KeltoEngine::GUITexture>(holder.component)->get_color();
    case Holder::GuiText:
        return Cast<KeltoEngine::GUIText>(holder.component)->get_material()->get_color();
    case Holder::Renderer:
        if (Ref<KeltoEngine::Material> material = FirstMaterial(holder.component))
            return material->get_color();
        return Color(0, 0, 0, 0);
    case Holder::Light:
        return Cast<KeltoEngine::Light>(holder.component)->get_color();
    case Holder::None:
        break;
    }
    return Color(0, 0, 0, 0);
}

// Counterpart of ReadMainColour, writing to the same place it reads. With no holder or no material
// the colour is dropped silently, which lets callers write without testing the holder first.
void WriteMainColour(const ColourHolder& holder, Color colour)
{
    switch (holder.kind)
    {
    case Holder::GuiTexture:
        Cast<KeltoEngine::GUITexture>(holder.component)->set_color(colour);
        break;
    case Holder::GuiText:
        Cast<KeltoEngine::GUIText>(holder.component)->get_material()->set_color(colour);
        break;
    case Holder::Renderer:
        if (Ref<KeltoEngine::Material> material = FirstMaterial(holder.component))
            material->set_color(colour);
        break;
    case Holder::Light:
        Cast<KeltoEngine::Light>(holder.component)->set_color(colour);
        break;
    case Holder::None:
        break;
    }
}

// Finds the enumerator's name by a linear search of the enum's table; a value the table lacks
// becomes its decimal text, so 42 would give "42".
Ref<System::String> PropertyName(NamedColour property)
{
    // The null pointer only carries the enum's type to pick the right table.
    const EnumTable& table = kelto_enum_table(static_cast<NamedColour*>(nullptr));
    for (size_t i = 0; i < table.values.size(); ++i)
        if (table.values[i] == int64_t(property))
            return System::String::New(table.names[i]);
    return System::String::New(std::to_string(int32_t(property)));
}
} // namespace TweenColour

namespace
{
using TweenColour::ColourHolder;
using TweenColour::Holder;

bool HasLiveFadeOverlay() { return bool(Tweener::Statics().cameraFadeObject); }

void ReportNoFadeOverlay()
{
    KeltoEngine::Debug::LogError(
        "Tweener: a camera fade needs the screen fade overlay (Tweener.AddFade); nothing is launched."_s);
}

// `colour` over all four channels, else `red`, `green`, `blue`,
// `alphachannel` one by one.
Color WithGivenChannels(Hashtable* table, Color colour)
{
    // With `colour` present the single-channel keys are not looked at, so `colour` together with
    // `red` ignores the `red`.
    if (Has(table, "colour"_s))
        return Unbox<Color>(Get(table, "colour"_s).Get());
    // Channels without a key keep the value passed in: from (0.2, 0.4, 0.6, 1) with only `red` = 1
    // the result is (1, 0.4, 0.6, 1).
    if (Has(table, "red"_s))
        colour.r = ReadFloat(table, "red"_s);
    if (Has(table, "green"_s))
        colour.g = ReadFloat(table, "green"_s);
    if (Has(table, "blue"_s))
        colour.b = ReadFloat(table, "blue"_s);
    if (Has(table, "alphachannel"_s))
        colour.a = ReadFloat(table, "alphachannel"_s);
    return colour;
}

// Runs the entry point on every child with a copy of the table marked
// `childtween` (they send no messages), unless `withchildren` is false.
void RepeatOnChildren(const Ref<KeltoEngine::GameObject>& target, const Ref<Hashtable>& table,
                      void (*entry)(Ref<KeltoEngine::GameObject>, Ref<Hashtable>))
{
    if (Has(table.Get(), "withchildren"_s) && !ReadBool(table.Get(), "withchildren"_s))
        return;
    Ref<KeltoEngine::Transform> transform = target->get_transform();
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
    {
        // Each child needs a copy of its own: the `childtween` mark must not reach the parent's
        // table, and ColourFrom removes and overwrites keys in the table it works on.
        Ref<Hashtable> copy = Cast<Hashtable>(table->Clone());
        SetValue(copy.Get(), "childtween"_s, true);
        // The entry point calls RepeatOnChildren again for the child, which is how grandchildren
        // are reached; `withchildren` travels along in the copy.
        entry(transform->GetChild(i)->get_gameObject(), copy);
    }
}

// Leaves an `easing` given by the caller alone. It runs after the children have had their copies,
// but each child passes through here on its own call.
void DefaultLinearEasing(Hashtable* table)
{
    if (!Has(table, "easing"_s))
        SetValue(table, "easing"_s, EaseKind::Linear);
}
} // namespace

void Tweener::ColourTo(Ref<KeltoEngine::GameObject> target, KeltoEngine::Color colour, float duration)
{
    ColourTo(target, Hash("colour"_s, colour, "duration"_s, duration));
}

// Descendants are launched before the object itself. Any `alpha` or `amount` stays in the table,
// to be read by GenerateColourTargets.
void Tweener::ColourTo(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    table = CleanArgs(table);
    RepeatOnChildren(target, table, [](Ref<KeltoEngine::GameObject> child, Ref<Hashtable> copy) { ColourTo(child, copy); });
    DefaultLinearEasing(table.Get());
    LaunchAs(target, table, "colour"_s, "to"_s);
}

void Tweener::ColourFrom(Ref<KeltoEngine::GameObject> target, KeltoEngine::Color colour, float duration)
{
    ColourFrom(target, Hash("colour"_s, colour, "duration"_s, duration));
}

// Shows the given colour at once and tweens back to the one the object had. For an object at alpha
// 1 and a table with `alpha` 0, alpha 0 is written now, the saved colour with alpha 1 becomes the
// goal, and the tween runs from 0 to 1. Every descendant saves and restores its own colour.
void Tweener::ColourFrom(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    table = CleanArgs(table);
    RepeatOnChildren(target, table,
                     [](Ref<KeltoEngine::GameObject> child, Ref<Hashtable> copy) { ColourFrom(child, copy); });
    DefaultLinearEasing(table.Get());
    const ColourHolder holder = TweenColour::FindHolder(target.Get());
    const Color saved = TweenColour::ReadMainColour(holder);
    Color shown = WithGivenChannels(table.Get(), saved);
    // The given alpha goes into the shown colour only: the tween ends on the
    // saved one.
    if (Has(table.Get(), "amount"_s))
    {
        shown.a = ReadFloat(table.Get(), "amount"_s);
        // Left in the table, the key would be read again by GenerateColourTargets and replace the
        // alpha of the saved colour at the end of the tween.
        table->Remove("amount"_s.Get());
    }
    else if (Has(table.Get(), "alpha"_s))
    {
        shown.a = ReadFloat(table.Get(), "alpha"_s);
        table->Remove("alpha"_s.Get());
    }
    // Must come before the launch, because the tween takes its start colour from the object.
    TweenColour::WriteMainColour(holder, shown);
    // This also cancels single-channel keys such as `red` for the tween's end, since
    // WithGivenChannels prefers `colour`.
    SetValue(table.Get(), "colour"_s, saved);
    LaunchAs(target, table, "colour"_s, "to"_s);
}

// A fade is launched as kind `colour`, so the by-kind controls find it under that prefix, not
// under one of its own.
void Tweener::FadeTo(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table) { ColourTo(target, table); }

void Tweener::FadeTo(Ref<KeltoEngine::GameObject> target, float alpha, float duration)
{
    FadeTo(target, Hash("alpha"_s, alpha, "duration"_s, duration));
}

void Tweener::FadeFrom(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table) { ColourFrom(target, table); }

void Tweener::FadeFrom(Ref<KeltoEngine::GameObject> target, float alpha, float duration)
{
    FadeFrom(target, Hash("alpha"_s, alpha, "duration"_s, duration));
}

// Without the overlay an error is logged and nothing else happens. With it, this is an ordinary
// ColourTo on the overlay object, so the table may hold any colour key as well as `amount`.
void Tweener::CameraFadeTo(Ref<Hashtable> table)
{
    if (!HasLiveFadeOverlay())
        return ReportNoFadeOverlay();
    ColourTo(Statics().cameraFadeObject, table);
}

void Tweener::CameraFadeTo(float amount, float duration)
{
    // Checked before the table is built, so the error is logged once.
    if (!HasLiveFadeOverlay())
        return ReportNoFadeOverlay();
    CameraFadeTo(Hash("amount"_s, amount, "duration"_s, duration));
}

void Tweener::CameraFadeFrom(Ref<Hashtable> table)
{
    if (!HasLiveFadeOverlay())
        return ReportNoFadeOverlay();
    ColourFrom(Statics().cameraFadeObject, table);
}

void Tweener::CameraFadeFrom(float amount, float duration)
{
    if (!HasLiveFadeOverlay())
        return ReportNoFadeOverlay();
    CameraFadeFrom(Hash("amount"_s, amount, "duration"_s, duration));
}

// Lays the colours out in rows of three: start, end, and the current colour that
// ApplyColourTargets fills in. A renderer gets one row per material, so three materials take nine
// slots; any other holder gets one row.
void Tweener::GenerateColourTargets()
{
    const ColourHolder holder = TweenColour::FindHolder(get_gameObject().Get());
    int32_t rows = 1;
    Ref<Aotrun::ArrayOf<Ref<KeltoEngine::Material>>> materials;
    if (holder.kind == Holder::Renderer)
    {
        materials = Cast<KeltoEngine::Renderer>(holder.component)->get_materials();
        // A renderer without materials gives zero rows and an empty array, which
        // ApplyColourTargets tests for.
        rows = materials->Length();
    }
    colourSlots = Array<Color>::New(rows * 3);
    const Ref<System::String> property = TweenColour::PropertyName(colourProperty);
    for (int32_t row = 0; row < rows; ++row)
    {
        // Each material starts from its own colour under the chosen property, so channels the
        // table does not give stay different between materials.
        const Color start = materials ? materials[row]->GetColor(property) : TweenColour::ReadMainColour(holder);
        colourSlots[row * 3] = start;
        Color end = WithGivenChannels(args.Get(), start);
        // Alpha is settled last and overrides even a given `colour`: (1, 0, 0, 1) with `alpha` 0.5
        // ends at (1, 0, 0, 0.5). When both keys are present `amount` wins.
        if (Has(args.Get(), "amount"_s))
            end.a = ReadFloat(args.Get(), "amount"_s);
        else if (Has(args.Get(), "alpha"_s))
            end.a = ReadFloat(args.Get(), "alpha"_s);
        colourSlots[row * 3 + 1] = end;
    }
}

void Tweener::ApplyColourTargets()
{
    const int32_t rows = colourSlots->Length() / 3;
    if (rows == 0)
        return;
    for (int32_t row = 0; row < rows; ++row)
    {
        const Color start = colourSlots[row * 3];
        const Color end = colourSlots[row * 3 + 1];
        // Start and end are never overwritten here, so each step eases from the original pair and
        // no rounding builds up over the tween.
        colourSlots[row * 3 + 2] =
            Color(easeFunction->Invoke(start.r, end.r, progress), easeFunction->Invoke(start.g, end.g, progress),
                  easeFunction->Invoke(start.b, end.b, progress), easeFunction->Invoke(start.a, end.a, progress));
    }
    // The exact end colours at the end, whatever the curve gives at 1.
    const int32_t column = progress == 1.0f ? 1 : 2;
    // The holder is looked up anew on each step rather than kept from GenerateColourTargets.
    // Anything but a renderer takes its colour from row 0.
    const ColourHolder holder = TweenColour::FindHolder(get_gameObject().Get());
    if (holder.kind != Holder::Renderer)
    {
        TweenColour::WriteMainColour(holder, colourSlots[column]);
        return;
    }
    Ref<Aotrun::ArrayOf<Ref<KeltoEngine::Material>>> materials =
        Cast<KeltoEngine::Renderer>(holder.component)->get_materials();
    const Ref<System::String> property = TweenColour::PropertyName(colourProperty);
    // Bounded by both counts, because the renderer's material list may have changed length since
    // the rows were made; materials beyond the rows are left alone.
    for (int32_t row = 0; row < rows && row < materials->Length(); ++row)
        materials[row]->SetColor(property, colourSlots[row * 3 + column]);
}

// ---- the colour and fade followers ----

void Tweener::FollowColor(Ref<KeltoEngine::GameObject> target, KeltoEngine::Color colour, float duration)
{
    FollowColor(target, Hash("colour"_s, colour, "duration"_s, duration));
}

// Moves the colour one damped step per call, so the caller has to keep calling for the object to
// reach the goal.
void Tweener::FollowColor(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    table = CleanArgs(table);
    // Children first, each with this table, so the whole subtree follows.
    if (!Has(table.Get(), "withchildren"_s) || ReadBool(table.Get(), "withchildren"_s))
    {
        Ref<KeltoEngine::Transform> transform = target->get_transform();
        // The children share the table instead of getting copies, as this method writes no key to
        // it.
        for (int32_t i = 0; i < transform->get_childCount(); ++i)
            FollowColor(transform->GetChild(i)->get_gameObject(), table);
    }
    const float smoothTime = FollowSmoothTime(table.Get());
    const Color current = TweenColour::ReadMainColour(TweenColour::FindHolder(target.Get()));
    // A channel without a key has its current value as goal. `alpha` is not among the keys read
    // here.
    const Color goal = WithGivenChannels(table.Get(), current);
    const float r = DampFromRest(current.r, goal.r, smoothTime);
    const float g = DampFromRest(current.g, goal.g, smoothTime);
    const float b = DampFromRest(current.b, goal.b, smoothTime);
    const float a = DampFromRest(current.a, goal.a, smoothTime);
    TweenColour::WriteMainColour(TweenColour::FindHolder(target.Get()), Color(r, g, b, a));
}

void Tweener::FollowFade(Ref<KeltoEngine::GameObject> target, float alpha, float duration)
{
    FollowFade(target, Hash("alpha"_s, alpha, "duration"_s, duration));
}

void Tweener::FollowFade(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    // The caller's table keeps the copy; a `colour` in it still wins.
    table->set_Item("alphachannel"_s.Get(), table->get_Item("alpha"_s.Get()));
    // FollowColor reads `alphachannel` only, hence the copied key; the other channels keep their
    // current values unless the table names them.
    FollowColor(target, table);
}
} // namespace Game
