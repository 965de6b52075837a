#include "Game/Toolkit/GuiPalette.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Color;

namespace
{
// One row of a table from its labels: label n names "<prefix><n>", so equal
// labels are the same text (the same font for those size classes).
Ref<Array<System::String>> Row(const char* prefix, std::initializer_list<int32_t> labels)
{
    Ref<Array<System::String>> row = Array<System::String>::New(static_cast<int32_t>(labels.size()));
    int32_t column = 0;
    for (int32_t label : labels)
        row[column++] = System::String::New(prefix) + label;
    return row;
}

Ref<Array<Array<System::String>>> Table(Ref<Array<System::String>> fonts, Ref<Array<System::String>> materials)
{
    Ref<Array<Array<System::String>>> table = Array<Array<System::String>>::New(2);
    table[GuiPalette::FontRow] = fonts;
    table[GuiPalette::MaterialRow] = materials;
    return table;
}
} // namespace

void GuiPalette::cctor()
{
    StaticFields& s = Statics();
    s.tint0 = Color(0.5f, 0.5f, 0.5f, 0.5f);
    s.tint1 = Color(0.3f, 0.3f, 0.3f, 0.5f);
    s.tint2 = Color(0.1f, 0.1f, 0.1f, 0.5f);
    s.tint3 = Color(0.7f, 0.7f, 0.7f, 0.5f);
    s.tint4 = Color(0.8f, 0.8f, 0.8f, 0.5f);
    s.tint5 = Color(0.2f, 0.2f, 0.2f, 0.5f);
    // Column = size class + font index. Size class 7 shares column 10 with
    // class 0 (set A) and the middle classes share fonts in set B.
    s.fontTable0 = Table(Row("Fonts/SetA/Font", {0, 1, 2, 3, 4, 5, 6, 7, 7, 9, 0, 11}),
                         Row("Fonts/SetA/Material", {0, 1, 2, 3, 4, 5, 6, 7, 7, 9, 0, 11}));
    s.fontTable1 = Table(Row("Fonts/SetB/Font", {0, 0, 2, 3, 4, 4, 4, 7, 7, 0, 0, 2}),
                         Row("Fonts/SetB/Material", {0, 0, 2, 3, 4, 4, 4, 7, 7, 9, 0, 2}));
    s.fontTables = Array<Array<Array<System::String>>>::New(2);
    s.fontTables[0] = s.fontTable0;
    s.fontTables[1] = s.fontTable1;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::GuiPalette, "Assembly-CSharp", "Game", "GuiPalette") {}
