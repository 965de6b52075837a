// The tween's life: wake, start after the delay, the begin step, the steps of
// each pass, the finish, loops, resume after a pause, and disposal.
#include "Game/Tweening/Tweener.h"

#include "Game/Tweening/PathSpline.h"

#include "ScriptingApi/Audio/AudioClip.h"
#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/Coroutine.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/YieldInstructions.h"
#include "ScriptingApi/Rendering/Texture2D.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Time;

void Tweener::cctor() { Statics().registry = New<System::Collections::ArrayList>(); }

void Tweener::Awake()
{
    ReadArguments();
    lastRealtime = Time::get_realtimeSinceStartup();
}

Enumerator Tweener::Start()
{
    // A component without a table of its own removed itself at wake.
    if (!args)
        co_return;
    if (delay > 0)
    {
        co_yield StartCoroutine("DelayWait"_s);
        // A pause stops the wait; the resumed wait begins the tween itself.
        if (paused || resumePending || running || disposed)
            co_return;
    }
    BeginTween();
}

void Tweener::Update()
{
    if (!running || hasRigidbody)
        return;
    Tick();
}

void Tweener::FixedUpdate()
{
    if (!running || !hasRigidbody)
        return;
    Tick();
}

void Tweener::OnEnable()
{
    if (!paused)
        return;
    paused = false;
    if (delay > 0)
    {
        resumePending = true;
        RestartDelayWait();
    }
}

void Tweener::OnDestroy()
{
    // Destroyed with its object or by a script: its table goes too.
    RemoveOwnTable();
}

void Tweener::Tick()
{
    // A progress that is not a number fails both tests and finishes.
    if (!reversed ? progress < 1.0f : progress > 0.0f)
        StepTween();
    else
        FinishTween();
}

void Tweener::BeginTween()
{
    SendCallback("startcallback"_s);
    if (!restarting)
    {
        ResolveConflicts();
        if (disposed)
            return;
        GenerateTargets();
        if (disposed)
            return;
    }
    if (kind == "oneShot"_s)
        audioSource->PlayOneShot(audioSource->get_clip());
    // Waits before the begin do not count as run time.
    lastRealtime = Time::get_realtimeSinceStartup();
    running = true;
}

void Tweener::StepTween()
{
    if (applyStep)
        applyStep->Invoke();
    SendCallback("updatecallback"_s);
    AdvanceFraction();
}

void Tweener::AdvanceFraction()
{
    const float now = Time::get_realtimeSinceStartup();
    if (unscaledTime)
        elapsed += now - lastRealtime;
    else
        elapsed += Time::get_deltaTime();
    if (duration > 0)
        progress = reversed ? 1.0f - elapsed / duration : elapsed / duration;
    else
        // No run time: the pass is over (0 / 0 would be no number, which the
        // finish would round to the start).
        progress = reversed ? 0.0f : 1.0f;
    lastRealtime = now;
}

void Tweener::FinishTween()
{
    running = false;
    progress = progress > 0.5f ? 1.0f : 0.0f;
    if (applyStep)
        applyStep->Invoke();
    if (kind == "value"_s)
        SendCallback("updatecallback"_s);
    if (loopMode == LoopMode::None)
        Dispose();
    else
        LoopTween();
    SendCallback("completecallback"_s);
}

void Tweener::LoopTween()
{
    switch (loopMode)
    {
    case LoopMode::Restart:
        progress = 0;
        elapsed = 0;
        if (applyStep)
            applyStep->Invoke();
        StartCoroutine("RestartLoop"_s);
        break;
    case LoopMode::BackAndForth:
        reversed = !reversed;
        elapsed = 0;
        StartCoroutine("RestartLoop"_s);
        break;
    default:
        // An undefined mode leaves the tween finished and idle.
        break;
    }
}

void Tweener::RestartDelayWait() { StartCoroutine("DelayWait"_s); }

Enumerator Tweener::DelayWait()
{
    delayStartTime = Time::get_time();
    co_yield New<KeltoEngine::WaitForSeconds>(delay);
    if (resumePending)
    {
        resumePending = false;
        BeginTween();
    }
}

Enumerator Tweener::RestartLoop()
{
    if (delay > 0)
    {
        delayStartTime = Time::get_time();
        co_yield New<KeltoEngine::WaitForSeconds>(delay);
    }
    restarting = true;
    BeginTween();
}

void Tweener::Dispose()
{
    if (disposed)
        return;
    disposed = true;
    RemoveOwnTable();
    Destroy(Ref<KeltoEngine::Object>(this));
}

void Tweener::RemoveOwnTable()
{
    // By identity: a caller may give two tweens the same id.
    Ref<System::Collections::ArrayList> registry = Statics().registry;
    if (!args || !registry)
        return;
    for (int32_t i = 0; i < registry->Count(); ++i)
        if (registry->get_Item(i).Get() == args.Get())
        {
            registry->RemoveAt(i);
            return;
        }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::EaseFunction, "Assembly-CSharp", "Game", "Tweener/EaseFunction") {}
KELTO_REGISTER_CLASS(Game::ApplyStep, "Assembly-CSharp", "Game", "Tweener/ApplyStep") {}
KELTO_REGISTER_CLASS(Game::Tweener, "Assembly-CSharp", "Game", "Tweener") {}
KELTO_REGISTER_VALUE_TYPE(Game::EaseKind, "Assembly-CSharp", "Game", "EaseKind") {}
KELTO_REGISTER_VALUE_TYPE(Game::LoopMode, "Assembly-CSharp", "Game", "LoopMode") {}
KELTO_REGISTER_VALUE_TYPE(Game::NamedColour, "Assembly-CSharp", "Game", "NamedColour") {}
