#pragma once
// Script components that, when they start, give the GUI text on their game
// object the font and font material of GuiPalette's table column for the
// screen's size class (ScreenScale) plus their font index:
// - SizeClassFont reads the first table and always tints the material;
// - SizeClassFontSet picks the table and tints only when asked.
//
// A missing resource gives the text null; a resource of another type raises
// InvalidCastException; a table index outside the tables raises
// IndexOutOfRangeException before the font changes. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Color.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class SizeClassFont : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SizeClassFont, KeltoEngine::ScriptBehaviour)

    // Column offset added to the size class.
    KELTO_FIELD(public, int32_t, fontIndex);
    KELTO_FIELD(public, KeltoEngine::Color, color);

    KELTO_METHOD(public, void, Apply, ());
    void ctor();

private:
    void Start();
};

class SizeClassFontSet : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SizeClassFontSet, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, int32_t, fontIndex);
    // Index into GuiPalette's font tables.
    KELTO_FIELD(public, int32_t, fontSet);
    KELTO_FIELD(public, bool, applyColor);
    KELTO_FIELD(public, KeltoEngine::Color, color);

    KELTO_METHOD(public, void, Apply, ());
    void ctor();

private:
    void Start();
};
} // namespace Game
