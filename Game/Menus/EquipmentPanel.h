#pragma once
// Game.EquipmentPanel: the daily prize-draw panel over the chapter select
// screen, with a close button and three draw buttons. A draw is one
// weighted random pick over a prize table, shown by the prize's picture and
// awarded at once (currency, or in the second table an item filled to its
// limit, one of them equipped) and saved at once. Once a result shows, a
// touch that begins and ends closes the panel (after closeDelay seconds of
// the panel's first result). The host shows the panel by activating its
// object; Close deactivates it.
//
// Main thread only.

#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class GridNavigator;
class ItemScrollMenu;
class KeyInputController;

class EquipmentPanel : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(EquipmentPanel, KeltoEngine::ScriptBehaviour)

public:
    // 0 the first prize table, 1 the second (language 4); set in Start.
    KELTO_FIELD(public, int32_t, prizeTable);
    KELTO_FIELD(public, Ref<KeyInputController>, keyInput);
    KELTO_FIELD(public, Ref<GridNavigator>, navigator);
    // The screen that hosts the panel; may be absent.
    KELTO_FIELD(public, Ref<ItemScrollMenu>, owner);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, closeTexture);
    // Draw buttons 1 to 3.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, drawTextures);
    KELTO_FIELD(public, Ref<TouchButton>, closeButton);
    KELTO_FIELD(public, Ref<Array<TouchButton>>, drawButtons);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, prizeImage);
    KELTO_FIELD(public, bool, resultShown);
    // Hidden when a draw starts; holds the draw buttons.
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, drawGroup);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, resultGroup);
    KELTO_FIELD(public, int32_t, prizeIndex);
    // Prize pictures by prize index.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture>>, prizeTextures);
    // Seconds after the panel's first result before a touch closes it; it
    // counts down once per panel object.
    KELTO_FIELD(public, float, closeDelay);
    KELTO_FIELD(public, bool, tracking);
    KELTO_FIELD(public, int32_t, trackedFinger);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        // [prizeTable][prize]: 6 and 8 weights. A draw sets weights 6 and 7
        // of the second row to 0 once their items are held, for the rest of
        // the run.
        KELTO_FIELD(public, Ref<Array<Array<int32_t>>>, PrizeWeights);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();
    void ctor();

    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, ResetTouchTracking, ());
    // One draw: the prize shown, awarded and saved (sections 4, 5 for the
    // second table, 10, then the file).
    KELTO_METHOD(public_virtual, void, Draw, ());
    KELTO_METHOD(public_virtual, void, Close, ());
    KELTO_METHOD(public_virtual, void, SetDrawGroupActive, (bool active));
    KELTO_METHOD(public_virtual, void, SetResultShown, (bool shown));
    // Item into the profile's equipped slot 0-3; no save. A slot outside
    // raises IndexOutOfRangeException and writes nothing.
    KELTO_METHOD(public_static, void, SetEquippedItem, (int32_t slot, int32_t item));

private:
    void Award(int32_t prize);
    // The item's owned value set to its limit.
    static void FillItem(const Ref<Array<int32_t>>& item);
};
} // namespace Game
