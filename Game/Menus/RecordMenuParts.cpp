/*
 * Combines two button tests with the shared palette; the tap test runs only if the button is held.
 */
#include "Game/Menus/RecordMenuParts.h"

#include "Game/Toolkit/GuiPalette.h"

namespace Game
{
bool ButtonFires(const Aotrun::Ref<TouchButton>& button)
{
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    return GuiUtil::IsButtonHeld(button, palette.tint0, palette.tint3) &&
           GuiUtil::IsButtonTapped(button, palette.tint3, palette.tint1);
}
} // namespace Game
