/*
 * Calls GetClass once on each listed class of the toolkit and discards the results. The single
 * function takes no input, returns nothing and has no branches, so every call runs each time and
 * its whole effect is what those GetClass calls leave behind. No state is kept here between calls.
 */
#include "Game/Toolkit/ToolkitClasses.h"

#include "Game/Toolkit/ArrayFactory.h"
#include "Game/Toolkit/ButtonPanel.h"
#include "Game/Toolkit/ChoiceList.h"
#include "Game/Toolkit/ContextButtonPanel.h"
#include "Game/Toolkit/FrameStatsDisplay.h"
#include "Game/Toolkit/ByteScrambler.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiElementLayout.h"
#include "Game/Toolkit/GuiInputState.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/ObjectPool.h"
#include "Game/Toolkit/OneShotEffect.h"
#include "Game/Toolkit/RealtimeWait.h"
#include "Game/Toolkit/KeyInputController.h"
#include "Game/Toolkit/ScreenScale.h"
#include "Game/Toolkit/SelfDestroyer.h"
#include "Game/Toolkit/SelfRemovers.h"
#include "Game/Toolkit/SizeClassFont.h"
#include "Game/Toolkit/TouchButton.h"

namespace Game
{
// The list is written by hand, so a class added to the toolkit is covered only once its own line
// is added, and a class removed from it must lose its line or the build breaks.
void RegisterToolkitClasses()
{
    ScreenScale::GetClass();
    GuiElementLayout::GetClass();
    GuiCameraViewport::GetClass();
    GuiPalette::GetClass();
    SizeClassFont::GetClass();
    SizeClassFontSet::GetClass();
    GuiInputState::GetClass();
    // TouchButton, GuiUtil and TouchDragArea share the header TouchButton.h, yet each has its own
    // call, because one GetClass names one class and not the header it sits in.
    TouchButton::GetClass();
    GuiUtil::GetClass();
    TouchDragArea::GetClass();
    ChoiceList::GetClass();
    CaptionedChoiceList::GetClass();
    FontSpec::GetClass();
    ButtonPanel::GetClass();
    CaptionButtonPanel::GetClass();
    PanelContext::GetClass();
    ContextButtonPanel::GetClass();
    ContextButtonPanel7::GetClass();
    ContextButtonPanel8::GetClass();
    ContextButtonPanel10::GetClass();
    ObjectPool::GetClass();
    ArrayFactory::GetClass();
    WaitRealtimeEnumerator::GetClass();
    DelayRealtimeEnumerator::GetClass();
    OneShotEffect::GetClass();
    SelfDestroyer::GetClass();
    FrameStatsDisplay::GetClass();
    SelfRemover::GetClass();
    LabelledSelfRemover::GetClass();
    PairLabelledSelfRemover::GetClass();
    PlainSelfRemover::GetClass();
    RemoverBaseA::GetClass();
    RemoverBaseB::GetClass();
    RemoverBaseC::GetClass();
    KeyInputController::GetClass();
    NavEntry::GetClass();
    GridNavigator::GetClass();
    ByteScrambler::GetClass();
}
} // namespace Game
