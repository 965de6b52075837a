// Pause, resume, stop and count: per object (its own Tweener components,
// optionally every descendant's, depth first), or everywhere through the
// hosts (`target`) of the registry's tables. Everywhere operations skip a
// host that is gone and drop its tables, so one dead object cannot stop the
// rest from being reached.
#include "Game/Tweening/TweenTableReads.h"
#include "Game/Tweening/Tweener.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"

namespace Game
{
using KeltoEngine::GameObject;
using System::String;
using System::Collections::Hashtable;

namespace
{
enum class Action : int8_t
{
    Resume,
    Pause,
    Stop,
    Count,
};

struct Selection
{
    enum class By : int8_t
    {
        Every,
        Kind,
        Label,
    };
    By by = By::Every;
    String* text = nullptr; // the kind prefix or the name
};

// The kind word then the mode word, each missing one empty.
Ref<String> KindText(String* kind, String* mode) { return String::Concat(kind, mode); }

bool KindStartsWith(String* kindText, String* prefix)
{
    // A null prefix raises NullReferenceException here, as the first tween
    // is tested.
    const int32_t length = Ref<String>(prefix)->Length();
    if (kindText->Length() < length)
        return false;
    return String::Equals(kindText->Substring(0, length)->ToLower().Get(), Ref<String>(prefix)->ToLower().Get());
}

bool Selects(const Selection& selection, Tweener& tween)
{
    switch (selection.by)
    {
    case Selection::By::Every:
        return true;
    case Selection::By::Kind:
        return KindStartsWith(KindText(tween.kind.Get(), tween.mode.Get()).Get(), selection.text);
    case Selection::By::Label:
        // Case kept; two missing names are equal, a missing one is unlike
        // an empty one.
        return String::Equals(tween.tweenName.Get(), selection.text);
    }
    return false;
}

// The selected tweens of the object itself: how many, after acting on each.
int32_t OnObject(const Ref<GameObject>& target, const Selection& selection, Action action)
{
    Ref<Aotrun::ArrayOf<Ref<KeltoEngine::Component>>> found = target->GetComponents(TypeObjectOf<Tweener>());
    int32_t selected = 0;
    for (int32_t i = 0; i < found->Length(); ++i)
    {
        Ref<Tweener> tween = Cast<Tweener>(found[i]);
        if (!Selects(selection, *tween))
            continue;
        ++selected;
        switch (action)
        {
        case Action::Resume:
            tween->Resume();
            break;
        case Action::Pause:
            tween->Pause();
            break;
        case Action::Stop:
            tween->Dispose();
            break;
        case Action::Count:
            break;
        }
    }
    return selected;
}

void OnTree(const Ref<GameObject>& target, bool withChildren, const Selection& selection, Action action)
{
    OnObject(target, selection, action);
    if (!withChildren)
        return;
    Ref<KeltoEngine::Transform> transform = target->get_transform();
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
        OnTree(transform->GetChild(i)->get_gameObject(), true, selection, action);
}

Ref<System::Collections::ArrayList> Registry() { return Tweener::Statics().registry; }

Ref<Hashtable> TableAt(int32_t index) { return Cast<Hashtable>(Registry()->get_Item(index)); }

Ref<GameObject> HostOf(const Ref<Hashtable>& table)
{
    return Cast<GameObject>(TweenTable::Get(table.Get(), "target"_s));
}

// The host of table index, or null after dropping the table when the host
// is gone.
Ref<GameObject> LiveHostAt(int32_t index)
{
    Ref<GameObject> host = HostOf(TableAt(index));
    if (host)
        return host;
    Registry()->RemoveAt(index);
    return nullptr;
}

// Table by table, the count read anew each step.
void OnEveryHostDirectly(Action action)
{
    const Selection every;
    for (int32_t i = 0; i < Registry()->Count();)
    {
        Ref<GameObject> host = LiveHostAt(i);
        if (!host)
            continue;
        OnObject(host, every, action);
        ++i;
    }
}

// The hosts as the registry names them now (one entry per table), then
// each in turn: stopping changes the registry, not this list.
void OnEveryHostOfSnapshot(const Selection& selection, Action action)
{
    Ref<System::Collections::ArrayList> hosts = New<System::Collections::ArrayList>();
    for (int32_t i = 0; i < Registry()->Count();)
        if (Ref<GameObject> host = LiveHostAt(i))
        {
            hosts->Add(host);
            ++i;
        }
    for (int32_t i = 0; i < hosts->Count(); ++i)
        if (Ref<GameObject> host = Cast<GameObject>(hosts->get_Item(i)))
            OnObject(host, selection, action);
}

Selection ByKind(const Ref<String>& prefix) { return {Selection::By::Kind, prefix.Get()}; }
Selection ByLabel(const Ref<String>& name) { return {Selection::By::Label, name.Get()}; }
} // namespace

void Tweener::Pause()
{
    // A second pause while the delay waits leaves what is left of it.
    if (delay > 0 && !paused)
    {
        delay -= KeltoEngine::Time::get_time() - delayStartTime;
        StopCoroutine("DelayWait"_s);
    }
    paused = true;
    set_enabled(false);
}

// OnEnable carries on a paused tween; an enabled one is left as it is.
void Tweener::Resume() { set_enabled(true); }

void Tweener::ResumeAll(Ref<GameObject> target) { OnObject(target, {}, Action::Resume); }
void Tweener::ResumeAll(Ref<GameObject> target, bool withChildren) { OnTree(target, withChildren, {}, Action::Resume); }
void Tweener::ResumeAll() { OnEveryHostDirectly(Action::Resume); }
void Tweener::ResumeByKind(Ref<GameObject> target, Ref<String> prefix) { OnObject(target, ByKind(prefix), Action::Resume); }
void Tweener::ResumeByKind(Ref<GameObject> target, Ref<String> prefix, bool withChildren)
{
    OnTree(target, withChildren, ByKind(prefix), Action::Resume);
}
void Tweener::ResumeByKind(Ref<String> prefix) { OnEveryHostOfSnapshot(ByKind(prefix), Action::Resume); }

void Tweener::PauseAll(Ref<GameObject> target) { OnObject(target, {}, Action::Pause); }
void Tweener::PauseAll(Ref<GameObject> target, bool withChildren) { OnTree(target, withChildren, {}, Action::Pause); }
void Tweener::PauseAll() { OnEveryHostDirectly(Action::Pause); }
void Tweener::PauseByKind(Ref<GameObject> target, Ref<String> prefix) { OnObject(target, ByKind(prefix), Action::Pause); }
void Tweener::PauseByKind(Ref<GameObject> target, Ref<String> prefix, bool withChildren)
{
    OnTree(target, withChildren, ByKind(prefix), Action::Pause);
}
void Tweener::PauseByKind(Ref<String> prefix) { OnEveryHostOfSnapshot(ByKind(prefix), Action::Pause); }

void Tweener::StopAll(Ref<GameObject> target) { OnObject(target, {}, Action::Stop); }
void Tweener::StopAll(Ref<GameObject> target, bool withChildren) { OnTree(target, withChildren, {}, Action::Stop); }
void Tweener::StopAll()
{
    OnEveryHostOfSnapshot({}, Action::Stop);
    // Tables no component claimed go too.
    Registry()->Clear();
}
void Tweener::StopByKind(Ref<GameObject> target, Ref<String> prefix) { OnObject(target, ByKind(prefix), Action::Stop); }
void Tweener::StopByKind(Ref<GameObject> target, Ref<String> prefix, bool withChildren)
{
    OnTree(target, withChildren, ByKind(prefix), Action::Stop);
}
void Tweener::StopByKind(Ref<String> prefix) { OnEveryHostOfSnapshot(ByKind(prefix), Action::Stop); }
void Tweener::StopByLabel(Ref<GameObject> target, Ref<String> name) { OnObject(target, ByLabel(name), Action::Stop); }
void Tweener::StopByLabel(Ref<GameObject> target, Ref<String> name, bool withChildren)
{
    OnTree(target, withChildren, ByLabel(name), Action::Stop);
}
void Tweener::StopByLabel(Ref<String> name) { OnEveryHostOfSnapshot(ByLabel(name), Action::Stop); }

int32_t Tweener::CountAll(Ref<GameObject> target) { return OnObject(target, {}, Action::Count); }
int32_t Tweener::CountByKind(Ref<GameObject> target, Ref<String> prefix)
{
    return OnObject(target, ByKind(prefix), Action::Count);
}
int32_t Tweener::CountAll() { return Registry()->Count(); }
int32_t Tweener::CountByKind(Ref<String> prefix)
{
    int32_t count = 0;
    for (int32_t i = 0; i < Registry()->Count(); ++i)
    {
        Ref<Hashtable> table = TableAt(i);
        Ref<String> kind = As<String>(TweenTable::Get(table.Get(), "kind"_s));
        Ref<String> mode = As<String>(TweenTable::Get(table.Get(), "mode"_s));
        count += KindStartsWith(KindText(kind.Get(), mode.Get()).Get(), prefix.Get()) ? 1 : 0;
    }
    return count;
}
} // namespace Game
