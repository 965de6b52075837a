#pragma once
// Game.SceneRowMenu: a developer list of scenes drawn in the GUI pass as one
// centred row of text buttons, hidden until a touch begins on the object's
// GUI texture. A choice removes the listed objects, adds its scene to the
// current one, shows the loading image over the screen and destroys this
// object one second later. Escape or Menu held on platform 11 quits.
//
// Main thread only.

#include "Game/Menus/SceneEntry.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Core/Component.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Text/Font.h"


#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class SceneRowMenu : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SceneRowMenu, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<KeltoEngine::Texture>, loadingImage);
    KELTO_FIELD(public, bool, menuShown);
    KELTO_FIELD(public, Ref<KeltoEngine::Font>, font);
    KELTO_FIELD(public, Ref<Array<SceneEntry>>, entries);
    // Their game objects are destroyed before the chosen scene is added.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Component>>, objectsToRemove);
    KELTO_FIELD(public, int32_t, selectedIndex);
    KELTO_FIELD(public, bool, loadingShown);

    void ctor();
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, OnGUI, ());
    // A routine that waits a fixed update at a time while value is true by
    // the script language's rule: null and false are false, a string is
    // true when not empty, an engine object while it exists, any other
    // object always.
    KELTO_METHOD(public_virtual, Enumerator, WaitWhile, (Ref<System::Object> value));
    KELTO_METHOD(public_virtual, void, LoadSelected, ());

    static constexpr float kRowWidth = 540;
    static constexpr float kRowHeight = 60;
    // Seconds the loading image stays before the object goes.
    static constexpr float kRemoveDelay = 1.0f;
};
} // namespace Game
