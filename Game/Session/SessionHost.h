#pragma once
// Game.SessionHost: the scene component through which screens hand the
// session flow its request. Declared ahead of the session host's own work:
// only the entry point the options menu calls, which raises the runtime's
// NotImplementedException until the host is built.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class SessionHost : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SessionHost, KeltoEngine::ScriptBehaviour)

public:
    // True when the session flow accepts the request, false while it holds
    // one already.
    KELTO_METHOD(public_static, bool, Request, (Ref<System::String> userName, Ref<System::String> password));
};
} // namespace Game
