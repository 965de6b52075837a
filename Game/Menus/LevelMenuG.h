#pragma once
// Game.LevelMenuG: the title scene's link menu. Declared here with only
// what the link prompt and the title menu (the title-scene panel protocol:
// SetOwner, SetVisible, Hide) call ahead of its own work; each operation not
// built yet raises NotImplementedException naming it (see
// Game/Core/NotBuilt.h). Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class GameObject;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class LevelMenuG : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(LevelMenuG, KeltoEngine::ScriptBehaviour)

public:
    // A sound request passed on to the title menu.
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t index));
    KELTO_METHOD(public_virtual, void, Show, (bool visible));
    // The owner becomes the title menu of ownerObject.
    KELTO_METHOD(public_virtual, void, SetOwner, (Ref<KeltoEngine::GameObject> ownerObject));
    // The panel's object and its descendants active or not.
    KELTO_METHOD(public_virtual, void, SetVisible, (bool show));
    // SetVisible(false), then the owner's SetPanelOpen(false).
    KELTO_METHOD(public_virtual, void, Hide, ());
};
} // namespace Game
