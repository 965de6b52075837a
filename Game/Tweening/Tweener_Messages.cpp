// The messages a tween sends to scripts, and what happens when a tween of a
// kind begins while another of that kind runs on the object.
#include "Game/Tweening/Tweener.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/SendMessageOptions.h"

namespace Game
{
namespace
{
using System::Collections::DictionaryEntry;
using System::String;

// key + suffix; the three message keys' forms are kept, as messages are
// sent every frame.
Ref<String> Suffixed(const Ref<String>& key, bool receiver)
{
    // The receiver flag selects the key of the object to notify, otherwise the key of the
    // message's argument.
    if (key == "updatecallback"_s)
        return receiver ? "updatecallbacktarget"_s : "updatecallbackparam"_s;
    if (key == "startcallback"_s)
        return receiver ? "startcallbacktarget"_s : "startcallbackparam"_s;
    if (key == "completecallback"_s)
        return receiver ? "completecallbacktarget"_s : "completecallbackparam"_s;
    // Any other key gets its suffix by concatenation, which builds a new string on each call.
    return String::Concat(key.Get(), receiver ? "target"_s.Get() : "param"_s.Get());
}

bool ValuesEqual(const Ref<System::Object>& a, const Ref<System::Object>& b)
{
    // Settles identical references and two nulls; past this point a single null makes the values
    // unequal.
    if (a.Get() == b.Get())
        return true;
    return a && b && a->Equals(b);
}
} // namespace

void Tweener::SendCallback(Ref<String> key)
{
    // A table holding "childtween" sends no messages at all, whatever its value.
    if (!args || !args->ContainsKey(key.Get()) || args->ContainsKey("childtween"_s.Get()))
        return;
    const Ref<String> receiverKey = Suffixed(key, true);
    // Without a target key the message goes to the tween's own object.
    Ref<KeltoEngine::GameObject> receiver = args->ContainsKey(receiverKey.Get())
                                                ? Cast<KeltoEngine::GameObject>(args->get_Item(receiverKey.Get()))
                                                : get_gameObject();
    Ref<System::Object> method = args->get_Item(key.Get());
    if (method && method->GetRtClass() == String::GetClass())
    {
        // The argument key is optional: a Hashtable gives null for a missing key. A receiver with
        // no such method is not an error.
        receiver->SendMessage(Cast<String>(method), args->get_Item(Suffixed(key, false).Get()),
                              KeltoEngine::SendMessageOptions::DontRequireReceiver);
        return;
    }
    // A method value that is null or not a string ends this tween component, not its object.
    KeltoEngine::Debug::LogError("Tweener: a tween message must be named by a method name (a string)."_s);
    Destroy(Ref<KeltoEngine::Object>(this));
}

// Must run before this tween's running flag is set: the component list includes this one, which
// would otherwise match itself.
void Tweener::ResolveConflicts()
{
    Ref<Array<KeltoEngine::Component>> tweens =
        Ref<Array<KeltoEngine::Component>>(get_gameObject()->GetComponents(TypeObjectOf<Tweener>()).Get());
    for (int32_t i = 0; i < tweens->Length(); ++i)
    {
        Ref<Tweener> other = Cast<Tweener>(tweens[i]);
        // A value tween met in the list ends the whole scan, leaving later entries unexamined.
        if (other->kind == "value"_s)
            return;
        if (!other->running || !(other->kind == kind))
            continue;
        // Same kind but another mode: both tweens stay.
        if (!(other->mode == mode))
            return;
        // Differing tables mean a new instruction, so the older tween gives way. Equal counts also
        // let the loop below check keys in one direction only.
        if (other->args->Count() != args->Count())
        {
            other->Dispose();
            return;
        }
        for (DictionaryEntry entry : *args)
        {
            if (!other->args->ContainsKey(entry.Key.Get()))
            {
                other->Dispose();
                return;
            }
            // A differing "tweenid" alone does not make two tweens different.
            if (!ValuesEqual(other->args->get_Item(entry.Key.Get()), entry.Value) &&
                !(As<String>(entry.Key) == "tweenid"_s))
            {
                other->Dispose();
                return;
            }
        }
        // The same tween runs already: the new one goes.
        Dispose();
    }
}
} // namespace Game
