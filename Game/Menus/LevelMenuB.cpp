/*
 * Shows one record in a row's texts and emblem and turns a tap into a SelectRow call on the owner.
 * The owner also supplies the busy test and the emblem pictures, so it has to be set before
 * SetRecord if the emblem is to change. SetVisible doubles as the input switch, because Update
 * reads the enabled state of secondaryValueText.
 */
#include "Game/Menus/LevelMenuB.h"

#include "Game/Menus/LevelMenuC.h"
#include "Game/Toolkit/GuiPalette.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void LevelMenuB::Start() { touchButton = New<TouchButton>(touchArea); }

void LevelMenuB::Update()
{
    if (owner && owner->IsBusy())
        return;
    if (!secondaryValueText->get_enabled())
        return; // a hidden row
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    // The tap test runs only in frames where the held test has passed, as && stops at the first
    // false.
    if (GuiUtil::IsButtonHeld(touchButton, palette.tint0, palette.tint3) &&
        GuiUtil::IsButtonTapped(touchButton, palette.tint3, palette.tint1))
        OnTap();
}

void LevelMenuB::SetHighlight(bool on)
{
    const Ref<KeltoEngine::Material> material = on ? highlightMaterial : Ref<KeltoEngine::Material>();
    primaryValueText->set_material(material);
    nameText->set_material(material);
    secondaryValueText->set_material(material);
}

void LevelMenuB::OnTap()
{
    if (owner)
        owner->SelectRow(rowIndex);
}

void LevelMenuB::SetRecord(Ref<RecordEntry> record)
{
    primaryValueText->set_text(""_s + record->stat5);
    // Without an owner the emblem keeps its previous picture, while the texts are still filled.
    if (owner)
        emblemImage->set_texture(owner->GetEmblemTexture(record->badgeIndex));
    nameText->set_text(record->playerId);
    secondaryValueText->set_text(""_s + record->stat3);
}

void LevelMenuB::SetVisible(bool show)
{
    primaryValueText->set_enabled(show);
    emblemImage->set_enabled(show);
    nameText->set_enabled(show);
    secondaryValueText->set_enabled(show);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::LevelMenuB, "Assembly-CSharp", "Game", "LevelMenuB") {}
