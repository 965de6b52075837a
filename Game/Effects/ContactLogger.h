#pragma once
// Game.ContactLogger: the contact sensor of an object's trigger collider.
// `touching` is true between a trigger enter (or stay) and the next exit.
//
// Declared here ahead of its own work, with only what the grid placement
// reads; the trigger messages and the log lines come with it.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class ContactLogger : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ContactLogger, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, bool, touching);
};
} // namespace Game
