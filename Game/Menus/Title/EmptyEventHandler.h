#pragma once
// Game.EmptyEventHandler: an event receiver whose handlers have no effect.
// HandleEvent passes kind 2 to the first handler and ignores every other
// kind. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
class EmptyEventHandler : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(EmptyEventHandler, KeltoEngine::ScriptBehaviour)

public:
    KELTO_METHOD(public_virtual, void, HandleEvent, (int32_t code, int32_t kind));
    KELTO_METHOD(public_virtual, void, OnFirstEvent, (int32_t code));
    KELTO_METHOD(public_virtual, void, OnSecondEvent, (int32_t code));
    KELTO_METHOD(public_virtual, void, OnThirdEvent, (int32_t code));
};
} // namespace Game
