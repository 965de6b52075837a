// The event system's class list, and the registrations of its small classes.
#include "ScriptingApi/Events/EventClasses.h"

#include "ScriptingApi/Events/CachedListenerCall.h"
#include "ScriptingApi/Events/ISerializationCallbackReceiver.h"
#include "ScriptingApi/Events/NativeReference.h"
#include "ScriptingApi/Events/ScriptEvent.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Vector2.h"

#include "Platform/Aotrun/ClassBuilder.h"

KELTO_REGISTER_VALUE_TYPE(KeltoEngine::PersistentListenerMode, "KeltoEngine", "KeltoEngine", "PersistentListenerMode") {}
KELTO_REGISTER_VALUE_TYPE(KeltoEngine::ListenerCallState, "KeltoEngine", "KeltoEngine", "ListenerCallState") {}
KELTO_REGISTER_CLASS(KeltoEngine::ListenerArguments, "KeltoEngine", "KeltoEngine", "ListenerArguments")
{
    c.Serializable();
}
KELTO_REGISTER_INTERFACE(KeltoEngine::ISerializationCallbackReceiver, "KeltoEngine", "KeltoEngine",
                         "ISerializationCallbackReceiver")
{
}

namespace
{
// One type argument's event, call, delegate.
template<class T>
void RegisterOneArgumentForms()
{
    using namespace KeltoEngine;
    ScriptEvent<T>::GetClass();
    ActionListenerCall<T>::GetClass();
    EventAction<T>::GetClass();
}
} // namespace

void RegisterEventClasses()
{
    using namespace KeltoEngine;
    using Aotrun::Ref;
    Aotrun::ClassOf<PersistentListenerMode>();
    Aotrun::ClassOf<ListenerCallState>();
    ListenerArguments::GetClass();
    PersistentListener::GetClass();
    PersistentListenerGroup::GetClass();
    ISerializationCallbackReceiver::GetClass();
    ListenerCall::GetClass();
    ListenerCallList::GetClass();
    ScriptEventBase::GetClass();
    NativeReference::GetClass();
    // Without arguments.
    ScriptEvent<>::GetClass();
    ActionListenerCall<>::GetClass();
    EventAction<>::GetClass();
    // The one-argument forms the user interface uses (values of controls,
    // texts, event data), and int for callbacks.
    RegisterOneArgumentForms<float>();
    RegisterOneArgumentForms<bool>();
    RegisterOneArgumentForms<int32_t>();
    RegisterOneArgumentForms<Vector2>();
    RegisterOneArgumentForms<Color>();
    RegisterOneArgumentForms<Ref<System::String>>();
    RegisterOneArgumentForms<Ref<System::Object>>();
    // Stored-argument calls: modes 3 to 6, and the shared one that stands
    // for every reference type a mode-2 listener names.
    CachedListenerCall<int32_t>::GetClass();
    CachedListenerCall<float>::GetClass();
    CachedListenerCall<Ref<System::String>>::GetClass();
    CachedListenerCall<bool>::GetClass();
    CachedListenerCall<Ref<System::Object>>::GetClass();
}
