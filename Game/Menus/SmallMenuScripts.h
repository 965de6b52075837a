#pragma once
// Small scripts menu scenes attach to their objects.
//
// TimedNotice: a notice kept at most once per run, and only while
// GameState's timedNoticeEnabled is set; it then lives lifetime seconds.
// Every other notice is deactivated and destroyed on waking, before it is
// drawn. TitleReturn: fades to the title scene through the game state's
// fade panel as soon as it starts. The marker scripts have no behaviour.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class TimedNotice : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TimedNotice, KeltoEngine::ScriptBehaviour)

public:
    // Seconds the kept notice lives (5).
    KELTO_FIELD(public, float, lifetime);

    void ctor();
    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, Start, ());
};

class TitleReturn : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TitleReturn, KeltoEngine::ScriptBehaviour)

public:
    KELTO_METHOD(public_virtual, void, Start, ());
};

class MarkerScriptA : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(MarkerScriptA, KeltoEngine::ScriptBehaviour)
};

class MarkerScriptB : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(MarkerScriptB, KeltoEngine::ScriptBehaviour)
};

class MarkerScriptC : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(MarkerScriptC, KeltoEngine::ScriptBehaviour)
};
} // namespace Game
