/*
 * Runs the download as a coroutine that Start sets going: it yields once per frame until the
 * request is done or the time is up, then decodes the text and logs it. The decoded tree is walked
 * by casts that expect a Hashtable for each object and an ArrayList for the list.
 */
#include "Game/SceneUtilities/Behaviours/WebJsonProbe.h"

#include "Game/DataIO/JsonCodec.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Time.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Collections/ArrayList.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"
#include "Platform/Aotrun/System/Single.h"

namespace Game
{
using KeltoEngine::Debug;
using System::String;
using System::Collections::ArrayList;
using System::Collections::Hashtable;

void WebJsonProbe::cctor() { Statics().probeUrl = String::New(DefaultProbeUrl); }

void WebJsonProbe::Start() { StartCoroutine("FetchRoutine"_s); }

Enumerator WebJsonProbe::FetchRoutine()
{
    request = New<KeltoEngine::WWW>(Statics().probeUrl);
    float elapsed = 0.0f;
    while (!request->get_isDone())
    {
        // Added before the test and the yield, so the frame that starts the request counts too. At
        // 0.5 s a frame the loop ends on its 20th pass.
        elapsed += KeltoEngine::Time::get_deltaTime();
        if (elapsed >= TimeoutSeconds)
            break;
        co_yield nullptr;
    }
    // Reached both when the request is done and after a timeout. The error text is passed on only
    // for a finished request; a timeout passes null.
    if (!request->get_isDone() || !String::IsNullOrEmpty(request->get_error().Get()))
    {
        Debug::LogError(String::Format(String::New(FetchErrorFormat), request->get_isDone() ? request->get_error() : nullptr));
        co_return;
    }
    Ref<String> text = request->get_text();
    Debug::Log(System::Single::ToString(elapsed) + String::New(FetchLogSeparator) + text);
    Ref<Hashtable> table = Cast<Hashtable>(JsonCodec::Decode(text));
    Ref<ArrayList> entries = Cast<ArrayList>(table->get_Item(String::New(EntriesKey).Get()));
    for (int32_t i = 0; i < entries->get_Count(); ++i)
    {
        Ref<Hashtable> entry = Cast<Hashtable>(entries->get_Item(i));
        Debug::Log(String::Format(String::New(EntryLogFormat), entry->get_Item(String::New(EntryFirstKey).Get()),
                                  entry->get_Item(String::New(EntrySecondKey).Get())));
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::WebJsonProbe, "Assembly-CSharp", "Game", "WebJsonProbe") {}
