#pragma once
// Game.GuiPalette: the tint colours the toolkit's buttons, blinking and
// screens give GUI textures, and the size-class font tables. A table has a
// row of font resource paths and a row of the materials that go with them;
// its column is a size class (ScreenScale) plus a font index. Equal cells
// make size classes share a font.
//
// The runtime has no rank-2 arrays: a table is string[row][column], rows
// first, so table[row][column] reads as the two-index form would.
//
// Static state only, never changed after initialisation; main thread.

#include "ScriptingApi/Math/Color.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class GuiPalette : public System::Object
{
    KELTO_MANAGED_CLASS(GuiPalette, System::Object)

    KELTO_CONSTANT(public, int32_t, FontRow, 0);
    KELTO_CONSTANT(public, int32_t, MaterialRow, 1);
    KELTO_CONSTANT(public, int32_t, ColumnCount, 12);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, KeltoEngine::Color, tint0);
        KELTO_FIELD(public, KeltoEngine::Color, tint1);
        KELTO_FIELD(public, KeltoEngine::Color, tint2);
        KELTO_FIELD(public, KeltoEngine::Color, tint3);
        KELTO_FIELD(public, KeltoEngine::Color, tint4);
        KELTO_FIELD(public, KeltoEngine::Color, tint5);
        KELTO_FIELD(public, Ref<Array<Array<System::String>>>, fontTable0);
        KELTO_FIELD(public, Ref<Array<Array<System::String>>>, fontTable1);
        KELTO_FIELD(public, Ref<Array<Array<Array<System::String>>>>, fontTables);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();
};
} // namespace Game
