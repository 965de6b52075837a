#pragma once
// Game.LevelMenuB: one row of the record board (LevelMenuC): the record's
// rank value, second emblem, name and second value, over a touch area that
// opens the row's card. A hidden row (its texts disabled) ignores taps; the
// board's busy flag blocks every row.
//
// Main thread only.

#include "Game/Effects/Records/RecordEntry.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class LevelMenuC;

class LevelMenuB : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(LevelMenuB, KeltoEngine::ScriptBehaviour)

public:
    // Set by the board's layout.
    KELTO_FIELD(public, Ref<LevelMenuC>, owner);
    // stat5 of the record.
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, primaryValueText);
    // The badge picture (the board's emblem list, by badgeIndex).
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, emblemImage);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, nameText);
    // stat3 of the record.
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, secondaryValueText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, touchArea);
    // The texts' material while highlighted; off, the font's own.
    KELTO_FIELD(public, Ref<KeltoEngine::Material>, highlightMaterial);
    KELTO_FIELD(public, int32_t, rowIndex);
    KELTO_FIELD(public, Ref<TouchButton>, touchButton);

    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, SetHighlight, (bool on));
    KELTO_METHOD(public_virtual, void, OnTap, ());
    KELTO_METHOD(public_virtual, void, SetRecord, (Ref<RecordEntry> record));
    // The texts and the emblem; the touch area stays as it is.
    KELTO_METHOD(public_virtual, void, SetVisible, (bool show));
};
} // namespace Game
