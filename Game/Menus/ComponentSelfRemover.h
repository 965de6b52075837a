#pragma once
// Game.Menus.SelfRemover: takes only itself off its object when it starts;
// the object and its other components stay. (Game.SelfRemover of the
// toolkit removes the whole object; scenes name this one fully.)

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace Game::Menus
{
using namespace Aotrun;

class SelfRemover : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SelfRemover, KeltoEngine::ScriptBehaviour)

public:
    // Destroys this component at the end of the frame.
    KELTO_METHOD(public_virtual, void, RemoveSelf, ());
    KELTO_METHOD(public_virtual, void, Start, ());
};
} // namespace Game::Menus
