/*
 * Start calls Apply, which resets the text's font size, measures the screen, and loads a font and
 * material from one table column. Measuring goes through ScreenScale::Setup, so applying a font
 * also rewrites the shared scales and offsets for FitHeight. Each component needs a GUIText on its
 * own object.
 */
#include "Game/Toolkit/SizeClassFont.h"

#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Text/Font.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::GUIText;

namespace
{
// The text's font size back to its font's, then the size class for the
// screen of now.
int32_t PrepareColumn(const Ref<GUIText>& text, int32_t fontIndex)
{
    text->set_fontSize(0);
    ScreenScale::Setup(ScreenFit::FitHeight);
    // At a vertical scale of 1.6875 the size class is 0, so font index 8 picks column 8; at scale
    // 2 the class is 7 and the column 15.
    return ScreenScale::GetSizeClass() + fontIndex;
}

void ApplyColumn(const Ref<GUIText>& text, const Ref<Array<Array<System::String>>>& table, int32_t column)
{
    // Font and material come from the same column, which keeps the two matched.
    text->set_font(Cast<KeltoEngine::Font>(KeltoEngine::Resources::Load(table[GuiPalette::FontRow][column])));
    text->set_material(
        Cast<KeltoEngine::Material>(KeltoEngine::Resources::Load(table[GuiPalette::MaterialRow][column])));
}
} // namespace

void SizeClassFont::ctor() { color = Color(0, 0, 0, 1); }

void SizeClassFont::Start() { Apply(); }

void SizeClassFont::Apply()
{
    Ref<GUIText> text = GetComponent<GUIText>();
    const int32_t column = PrepareColumn(text, fontIndex);
    ApplyColumn(text, GuiPalette::Statics().fontTable0, column);
    // Tinting has to follow ApplyColumn, which replaces the material.
    text->get_material()->set_color(color);
}

void SizeClassFontSet::ctor()
{
    fontSet = 1;
    color = Color(0, 0, 0, 1);
}

void SizeClassFontSet::Start() { Apply(); }

void SizeClassFontSet::Apply()
{
    if (KeltoEngine::Debug::get_isDebugBuild())
        KeltoEngine::Debug::Log("SizeClassFontSet: "_s + get_gameObject()->get_name());
    Ref<GUIText> text = GetComponent<GUIText>();
    const int32_t column = PrepareColumn(text, fontIndex);
    // Looked up before ApplyColumn, so a bad fontSet raises while the old font and material are
    // still in place; the font size is already reset by then.
    Ref<Array<Array<System::String>>> table = GuiPalette::Statics().fontTables[fontSet];
    ApplyColumn(text, table, column);
    if (applyColor)
        text->get_material()->set_color(color);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::SizeClassFont, "Assembly-CSharp", "Game", "SizeClassFont") {}
KELTO_REGISTER_CLASS(Game::SizeClassFontSet, "Assembly-CSharp", "Game", "SizeClassFontSet") {}
