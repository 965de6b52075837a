#pragma once
// Game.EmptyBehaviour: a component with no data and no behaviour, which
// scenes carry as a marker.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class EmptyBehaviour : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(EmptyBehaviour, KeltoEngine::ScriptBehaviour)
};
} // namespace Game
