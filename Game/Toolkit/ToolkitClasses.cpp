#include "Game/Toolkit/ToolkitClasses.h"

#include "Game/Toolkit/ByteScrambler.h"
#include "Game/Toolkit/GuiElementLayout.h"
#include "Game/Toolkit/GuiInputState.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/ScreenScale.h"
#include "Game/Toolkit/SizeClassFont.h"
#include "Game/Toolkit/TouchButton.h"

namespace Game
{
void RegisterToolkitClasses()
{
    ScreenScale::GetClass();
    GuiElementLayout::GetClass();
    GuiCameraViewport::GetClass();
    GuiPalette::GetClass();
    SizeClassFont::GetClass();
    SizeClassFontSet::GetClass();
    GuiInputState::GetClass();
    TouchButton::GetClass();
    GuiUtil::GetClass();
    TouchDragArea::GetClass();
    ByteScrambler::GetClass();
}
} // namespace Game
