#pragma once
// Game.ObjectActivator: at start sets each of its targets, with all their
// descendants, active or inactive; unset elements are skipped. Main thread
// only.

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class ObjectActivator : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ObjectActivator, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<Array<KeltoEngine::GameObject>>, targets);
    KELTO_FIELD(public, bool, activate);

    void ctor();

private:
    void Start();
};
} // namespace Game
