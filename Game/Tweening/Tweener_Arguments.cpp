// Argument tables: building, cleaning, launching, reading them at wake, and
// the tween identifiers.
#include "Game/Tweening/Tweener.h"

#include "Game/Tweening/TweenDefaults.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/Physics/Rigidbody.h"

#include "Platform/Aotrun/EnumParse.h"

namespace Game
{
namespace
{
using System::Collections::DictionaryEntry;
using System::Collections::Hashtable;

// Compares the exact runtime class, so a boxed int32_t does not pass as a float. Null gives false,
// which lets callers pass a table value without checking it first.
template<class T>
bool IsBoxed(const Ref<System::Object>& value)
{
    return value && value->GetRtClass() == ClassOf<T>();
}

// An enumeration-valued key: a value of the enumeration itself, or a member
// name in any case. Anything else warns and gives the fallback.
template<class E>
E ReadEnumeration(Hashtable* table, const Ref<System::String>& key, E absent, E fallback, const char* warning)
{
    // A missing key is the normal case and gives `absent` silently. `fallback` is kept for a key
    // that is present but unusable, so the two can differ.
    if (!table->ContainsKey(key.Get()))
        return absent;
    // A null value under a present key fails both the box test and the string cast, so it ends at
    // the warning. So does a plain number, which CleanArgs has already turned into a float.
    Ref<System::Object> value = table->get_Item(key.Get());
    if (IsBoxed<E>(value))
        return Unbox<E>(value.Get());
    if (Ref<System::String> text = As<System::String>(value))
    {
        int64_t parsed = 0;
        // The typed null pointer only selects the name table for E by overload.
        if (ParseEnumText(kelto_enum_table(static_cast<E*>(nullptr)), text->View(), true, parsed))
            return static_cast<E>(parsed);
    }
    KeltoEngine::Debug::LogWarning(System::String::New(warning));
    return fallback;
}
} // namespace

// Takes a flat list of alternating keys and values: six entries give three pairs, read at i = 0, 2
// and 4. An odd count logs an error and returns null instead of a partial table. A repeated key
// makes Hashtable.Add throw.
Ref<Tweener::Hashtable> Tweener::Hash(Ref<Array<System::Object>> keysAndValues)
{
    const int32_t count = keysAndValues->Length();
    Ref<Hashtable> table = New<Hashtable>();
    if (count % 2 != 0)
    {
        KeltoEngine::Debug::LogError("Tweener.Hash: the key-value list is incomplete (a key without its value)."_s);
        return nullptr;
    }
    for (int32_t i = 0; i < count - 1; i += 2)
        table->Add(keysAndValues[i].Get(), keysAndValues[i + 1].Get());
    return table;
}

// Normalises a caller's table so that later reads can rely on lower-case keys and float numbers.
// The number conversion is written into the caller's own table, while the lower-case keys go into
// a new one, so keys added afterwards do not reach the caller.
Ref<Tweener::Hashtable> Tweener::CleanArgs(Ref<Hashtable> table)
{
    // Writing to a Hashtable invalidates its enumerators, so the loop below walks this copy while
    // it changes the original.
    Ref<Hashtable> copy = New<Hashtable>();
    for (DictionaryEntry entry : *table)
        copy->Add(entry.Key.Get(), entry.Value.Get());
    for (DictionaryEntry entry : *copy)
    {
        // ReadArguments unboxes numbers strictly as float. A duration given as int 2 or double 2.0
        // becomes 2.0f here and can be read there.
        if (IsBoxed<int32_t>(entry.Value))
            table->set_Item(entry.Key.Get(), BoxValue(static_cast<float>(Unbox<int32_t>(entry.Value.Get()))).Get());
        else if (IsBoxed<double>(entry.Value))
            table->set_Item(entry.Key.Get(), BoxValue(static_cast<float>(Unbox<double>(entry.Value.Get()))).Get());
    }
    Ref<Hashtable> result = New<Hashtable>();
    // Invariant lower-casing gives the same key under every culture. "Duration" and "duration" in
    // one table both become "duration", and the second Add throws.
    for (DictionaryEntry entry : *table)
        result->Add(entry.Key->ToString()->ToLowerInvariant().Get(), entry.Value.Get());
    return result;
}

// Expects a table whose keys are already lower-case, since it looks them up by exact spelling. A
// `tweenid` or `target` already present is kept, and ReadArguments matches on that `target`, so it
// has to be the object receiving the component.
void Tweener::Launch(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    if (!table->ContainsKey("tweenid"_s.Get()))
        table->set_Item("tweenid"_s.Get(), MakeId().Get());
    if (!table->ContainsKey("target"_s.Get()))
        table->set_Item("target"_s.Get(), target.Get());
    // Insertion at the front matters when an object has several tables in the registry: the search
    // in ReadArguments stops at the first match, which is then the newest.
    Statics().registry->Insert(0, table.Get());
    // The component reads its table while it is added: the one just put first.
    target->AddComponent("Tweener"_s);
}

void Tweener::WarmUp(Ref<KeltoEngine::GameObject> target) { MoveBy(target, KeltoEngine::Vector3(0, 0, 0), 0.0f); }

// Builds a fifteen-character id, one random draw per character. It is not compared with the ids
// already in the registry.
Ref<System::String> Tweener::MakeId()
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    char16_t units[15];
    for (char16_t& unit : units)
        unit = char16_t(kAlphabet[KeltoEngine::Random::Range(0, 60)]);
    return System::String::FromUtf16(units, 15);
}

// Finds this component's table in the registry by its `target` and fills the fields from it,
// taking TweenDefaults for most absent keys. Without a matching table the component is destroyed
// and the remaining fields are left unread.
void Tweener::ReadArguments()
{
    Ref<KeltoEngine::GameObject> own = get_gameObject();
    Ref<System::Collections::ArrayList> registry = Statics().registry;
    for (int32_t i = 0; i < registry->Count(); ++i)
    {
        Ref<Hashtable> table = Cast<Hashtable>(registry->get_Item(i));
        if (Cast<KeltoEngine::GameObject>(table->get_Item("target"_s.Get())) == own)
        {
            args = table;
            break;
        }
    }
    if (!args)
    {
        KeltoEngine::Debug::LogError(
            "Tweener: no argument table names this object as its target; the component removes itself."_s);
        Destroy(Ref<KeltoEngine::Object>(this));
        return;
    }

    TweenDefaults::StaticFields& defaults = TweenDefaults::Statics();
    tweenId = Cast<System::String>(args->get_Item("tweenid"_s.Get()));
    kind = Cast<System::String>(args->get_Item("kind"_s.Get()));
    tweenName = Cast<System::String>(args->get_Item("tweenname"_s.Get()));
    mode = Cast<System::String>(args->get_Item("mode"_s.Get()));
    duration = args->ContainsKey("duration"_s.Get()) ? Unbox<float>(args->get_Item("duration"_s.Get()).Get())
                                                      : defaults.duration;
    if (GetComponent<KeltoEngine::Rigidbody>())
        hasRigidbody = true;
    delay = args->ContainsKey("delay"_s.Get()) ? Unbox<float>(args->get_Item("delay"_s.Get()).Get()) : defaults.delay;
    // The only setting here whose two substitutes differ: an absent key takes the configured
    // default, an unrecognised value takes NamedColour(0).
    colourProperty = ReadEnumeration(args.Get(), "colourproperty"_s, defaults.colourProperty, NamedColour(0),
                                     "Tweener: \"colourproperty\" names no colour property; the first one is used.");
    loopMode = ReadEnumeration(args.Get(), "loopmode"_s, LoopMode::None, LoopMode::None,
                               "Tweener: \"loopmode\" names no loop mode; the tween plays once.");
    easing = ReadEnumeration(args.Get(), "easing"_s, defaults.easing, defaults.easing,
                             "Tweener: \"easing\" names no easing curve; the default curve is used.");
    coordinateSpace =
        ReadEnumeration(args.Get(), "coordinatespace"_s, defaults.coordinateSpace, defaults.coordinateSpace,
                        "Tweener: \"coordinatespace\" names no space; the default space is used.");
    localSpace = args->ContainsKey("localspace"_s.Get()) ? Unbox<bool>(args->get_Item("localspace"_s.Get()).Get())
                                                          : defaults.localSpace;
    unscaledTime = args->ContainsKey("unscaledtime"_s.Get())
                       ? Unbox<bool>(args->get_Item("unscaledtime"_s.Get()).Get())
                       : defaults.unscaledTime;
    // Comes last, once `easing` has its final value from the table or the defaults.
    SelectEasing();
}
} // namespace Game
