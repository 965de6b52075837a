#pragma once
// Game.SceneGridMenu: a developer list of scenes drawn in the GUI pass as a
// centred grid 645 pixels wide of buttons (a label with an image, or only
// the image), shown from the start. A choice loads its scene in place of
// the current one. While the list is hidden (a scene setting), a touch
// beginning on the object's GUI texture opens it. Escape or Menu held on
// platform 11 quits. Sizes are GUI pixels, not scaled.
//
// Main thread only.

#include "Game/Menus/SceneEntry.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Text/Font.h"


#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class SceneGridMenu : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SceneGridMenu, KeltoEngine::ScriptBehaviour)

public:
    // Drawn over the whole screen while loadingShown.
    KELTO_FIELD(public, Ref<KeltoEngine::Texture>, loadingImage);
    KELTO_FIELD(public, bool, menuShown);
    // Set on the active skin in every pass.
    KELTO_FIELD(public, Ref<KeltoEngine::Font>, font);
    KELTO_FIELD(public, Ref<Array<SceneEntry>>, entries);
    // The chosen entry; -1 while none.
    KELTO_FIELD(public, int32_t, selectedIndex);
    KELTO_FIELD(public, bool, loadingShown);
    // Labelled buttons show their image above the text (else beside it).
    KELTO_FIELD(public, bool, imageAbove);
    // Buttons show only their image, cells sized as images[0].
    KELTO_FIELD(public, bool, imageOnly);
    // One per entry, same index; at least one in image-only mode.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture>>, images);

    void ctor();
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, OnGUI, ());

    static constexpr int32_t kGridWidth = 645;
    static constexpr int32_t kCellWidth = 160;
    static constexpr int32_t kCellHeight = 70;
    static constexpr int32_t kColumnGap = 4;
    static constexpr int32_t kButtonInset = 5;
};
} // namespace Game
