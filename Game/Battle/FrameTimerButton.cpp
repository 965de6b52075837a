/*
 * Runs the same model loading in two ways so that their logged timings can be compared. OnGUI
 * calls LoadAll, which logs a queued line and starts one routine per model; both kinds of routine
 * finish by parking the clone and logging a done line. Awake must have made the scheduler before
 * Update ticks it or a routine is added to it.
 */
#include "Game/Battle/FrameTimerButton.h"

#include "Game/Data/GameData.h"
#include "Game/SceneUtilities/Behaviours/RoutineScheduler.h"
#include "Game/SceneUtilities/Behaviours/ThreadedPrefabLoader.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/Math/Rect.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Debug;
using KeltoEngine::GameObject;
using KeltoEngine::Time;
using System::String;

namespace
{
Ref<String> ModelPath(const Ref<String>& name) { return String::New(GameData::kEnemyPrefabFolder) + name; }

Ref<String> StartText(int32_t index) { return String::New(FrameTimerButton::kStartTexts[index]); }
} // namespace

// The length is fixed here from the model names, so the game data must already hold them. LoadAll
// uses it to index the names later, so that array must not get shorter.
void FrameTimerButton::ctor() { clones = Array<GameObject>::New(GameData::Statics().enemyPrefabNames->Length()); }

void FrameTimerButton::Awake() { scheduler = New<RoutineScheduler>(); }

Enumerator FrameTimerButton::Start()
{
    Debug::Log(StartText(0));
    co_yield BoxValue(int32_t(0));
    Debug::Log(StartText(1) + Time::get_time());
    co_yield BoxValue(int32_t(2));
    Debug::Log(StartText(2) + Time::get_time());
    co_yield BoxValue(3.5f);
    Debug::Log(StartText(3) + Time::get_time());
    // The wait routine belongs to the scheduler while Start is an engine coroutine, so its
    // progress depends on the ticks from Update.
    Ref<RoutineTask> wait = scheduler->Add(WaitRoutine());
    co_yield wait;
    Debug::Log(StartText(4) + Time::get_time());
}

Enumerator FrameTimerButton::WaitRoutine() { co_yield BoxValue(kWaitSeconds); }

void FrameTimerButton::Update() { scheduler->Tick(Time::get_frameCount(), Time::get_time()); }

void FrameTimerButton::OnGUI()
{
    if (KeltoEngine::GUI::Button(KeltoEngine::Rect(130, 50, 100, 30), String::New(kDirectCaption)))
        LoadAll(false);
    if (KeltoEngine::GUI::Button(KeltoEngine::Rect(130, 85, 100, 30), String::New(kThreadedCaption)))
        LoadAll(true);
}

void FrameTimerButton::LoadAll(bool useEngine)
{
    // The counter is a field, not a local: with 3 slots it stays at 3 after the loop, until the
    // next call resets it.
    for (loadIndex = 0; loadIndex < clones->Length(); loadIndex = loadIndex + 1)
    {
        Ref<String> name = GameData::Statics().enemyPrefabNames[loadIndex];
        LogStep(kQueuedStep, name);
        if (useEngine)
            StartCoroutine(LoadThreaded(name));
        else
            scheduler->Add(LoadDirect(name));
    }
}

// The name is taken by value because the coroutine outlives the loop pass that started it; a
// reference would dangle after the first suspension.
Enumerator FrameTimerButton::LoadThreaded(Ref<String> name)
{
    Ref<GameObject> container = GameObject::Find(String::New(kContainerName));
    Ref<ThreadedPrefabLoader> loader = New<ThreadedPrefabLoader>();
    loader->LoadAndWait(ModelPath(name));
    while (loader->IsBusy())
        co_yield nullptr;
    Ref<GameObject> clone = loader->GetInstance();
    // Without an instance the routine ends early, so a failed model shows in the log as a queued
    // line with no done line.
    if (!clone)
        co_return;
    Park(clone, name, container);
    LogStep(kDoneStep, name);
}

Enumerator FrameTimerButton::LoadDirect(Ref<String> name)
{
    Ref<GameObject> container = GameObject::Find(String::New(kContainerName));
    Ref<GameObject> prefab = As<GameObject>(KeltoEngine::Resources::Load(ModelPath(name)));
    if (!prefab)
        co_return;
    // Parking comes before the yield, so the clone is already inactive when control leaves the
    // routine.
    Park(As<GameObject>(KeltoEngine::Object::Instantiate(prefab)), name, container);
    co_yield nullptr;
    LogStep(kDoneStep, name);
}

void FrameTimerButton::LogStep(const char* step, const Ref<String>& name)
{
    // For frame 120, 4.5 seconds and a model called Orc, the queued step reads "120 frame, real
    // time 4.5 queued Orc".
    Debug::Log(String::Concat(BoxValue(Time::get_frameCount()).Get(), String::New(kSeparator).Get()) +
               Time::get_realtimeSinceStartup() + String::New(step) + name);
}

void FrameTimerButton::Park(const Ref<GameObject>& clone, const Ref<String>& name, const Ref<GameObject>& container)
{
    clone->set_name(String::New(kClonePrefix) + name);
    if (container)
        clone->get_transform()->set_parent(container->get_transform());
    clone->SetActiveRecursively(false);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::FrameTimerButton, "Assembly-CSharp", "Game", "FrameTimerButton") {}
