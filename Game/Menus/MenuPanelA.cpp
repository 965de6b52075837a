/*
 * Announces a newly opened chapter in a popup and hands control back to the screen that raised it.
 * Open hides that screen, remembers it with its kind, and fills in the card picture and titles;
 * Show then switches the object tree on and puts the close button on the shared navigator. Update
 * watches the action key and touches, and both lead to Close. Close hides the popup before it
 * wakes the owner, using the stored kind to choose the class to cast back to, so ownerKind and
 * owner must be set together.
 */
#include "Game/Menus/MenuPanelA.h"

#include "Game/Battle/Dialogs/ResultScreen.h"
#include "Game/Battle/Dialogs/StageSelectScreenB.h"
#include "Game/Battle/Dialogs/StageSelectScreenC.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Data/GameData.h"
#include "Game/Menus/ItemScrollMenu.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/KeyInputController.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Rendering/Texture2D.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Debug;
using KeltoEngine::GameObject;
using KeltoEngine::Texture2D;
using System::String;

namespace
{
// The texture type is passed to the load and the result is then cast to it, so callers get a typed
// reference. The path is relative to the resource folders.
Ref<Texture2D> LoadNoticePicture(const Ref<String>& path)
{
    return As<Texture2D>(KeltoEngine::Resources::Load(path, TypeObjectOf<Texture2D>()));
}
} // namespace

// The navigator may be null here, and the other methods test for that. The close button wraps
// closeTexture, so that field must be set beforehand.
void MenuPanelA::Start()
{
    closeButton = New<TouchButton>(closeTexture);
    keyInput = GameState::GetKeyInput();
    navigator = GameState::GetNavigator();
    FindPlayerController();
}

void MenuPanelA::FindPlayerController()
{
    player = PlayerController::FindTagged("MenuPanelA: no player controller");
}

void MenuPanelA::PlaySound(int32_t n)
{
    if (player)
        player->AddWeaponSound(n);
}

namespace
{
// The result screens of modes B and C (owner kinds 2 and 3): hidden with
// their banner kept while a notice shows, then shown and asked for the next.
template <class Screen> Ref<Screen> HideWaveScreen(const Ref<GameObject>& ownerObject)
{
    // The result is stored as the owner even when it is null. Close then finds nothing to cast and
    // leaves that object alone.
    Ref<Screen> screen = ownerObject->GetComponent<Screen>();
    if (screen)
        screen->SetShown(false, true);
    return screen;
}

// Casts the stored owner back to the class that its kind stands for; a null owner ends here. The
// screen is shown before its notices start, so a further notice finds it in the same state as the
// first one did.
template <class Screen> void ReturnToWaveScreen(const Ref<KeltoEngine::ScriptBehaviour>& owner)
{
    Ref<Screen> screen = As<Screen>(owner);
    if (!screen)
        return;
    screen->SetShown(true, true);
    screen->StartNotices();
}
} // namespace

// The kind is recorded first because Close branches on it. For a kind outside the three handled
// here the owner field is not written, and Close does not read it either.
void MenuPanelA::Open(Ref<GameObject> ownerObject, int32_t kind, int32_t mode, int32_t chapter)
{
    ownerKind = kind;
    if (kind == ResultScreen::kOwnerKind)
    {
        Ref<ResultScreen> screen = ownerObject->GetComponent<ResultScreen>();
        owner = screen;
        if (screen)
            screen->ShowScreen(false, true);
    }
    else if (kind == StageSelectScreenB::kOwnerKind)
        owner = HideWaveScreen<StageSelectScreenB>(ownerObject);
    else if (kind == StageSelectScreenC::kOwnerKind)
        owner = HideWaveScreen<StageSelectScreenC>(ownerObject);
    // The table holds only the last part of the path: an entry "Card5" loads "Menus/Cards/Card5".
    // Both indices are used without a range check.
    cardImage->set_texture(LoadNoticePicture(String::New(kCardPathPrefix) +
                                             ItemScrollMenu::Statics().unlockedCardImages[mode][chapter]));
    // Both pairs are switched on each call, so a reused popup cannot keep the pair of an earlier
    // language. With languageIndex 3, texts is false: the two text elements go off and the two
    // pictures on.
    const bool texts = GameState::Statics().languageIndex == 0;
    modeTitleText->set_enabled(texts);
    chapterText->set_enabled(texts);
    modeTitleImage->set_enabled(!texts);
    chapterImage->set_enabled(!texts);
    const GameData::StaticFields& data = GameData::Statics();
    if (texts)
    {
        modeTitleText->set_text(data.modeTitles[mode]);
        chapterText->set_text(data.chapterTitles[mode][chapter]);
    }
    else
    {
        // Unlike the card, these table entries are used as complete paths, with no prefix added.
        modeTitleImage->set_texture(LoadNoticePicture(data.modeTitleImages[mode]));
        chapterImage->set_texture(LoadNoticePicture(data.chapterTitleImages[mode][chapter]));
    }
}

void MenuPanelA::Show(bool on)
{
    get_gameObject()->SetActiveRecursively(on);
    if (!on || !navigator)
        return;
    closeTexture->set_color(GuiPalette::Statics().tint0);
    // The shared navigator still holds the cells of whichever screen used it last, so it is
    // emptied first. The counts are redone after the entry is added and before the cell is
    // selected.
    navigator->Reset();
    navigator->AddEntry(closeTexture->get_gameObject(), 0, 0);
    navigator->RecountColumns();
    navigator->RecountRows(0);
    navigator->Select(0, 0);
}

void MenuPanelA::Update()
{
    // Without a key input object the keys count as active.
    const bool keysActive = keyInput ? keyInput->IsKeyNavigationActive() : true;
    if (navigator)
    {
        navigator->UpdateBlink(keysActive);
        if (GuiUtil::EditorKeyUpX() && navigator->GetRow() == 0)
        {
            Close();
            // Leaving here keeps the touch test below from closing the already hidden popup a
            // second time in the same frame.
            return;
        }
    }
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    if (!GuiUtil::IsButtonHeld(closeButton, palette.tint0, palette.tint3))
        return;
    // A touch takes the selection back to the close button when the navigator stands on another
    // row. The saved colour becomes tint0, the tint Close also resets the button to.
    if (navigator && navigator->GetRow() != 0)
    {
        navigator->Select(0, 0);
        navigator->SetSavedColor(palette.tint0);
        navigator->RecountRows(0);
    }
    if (GuiUtil::IsButtonTapped(closeButton, palette.tint3, palette.tint1))
        Close();
}

void MenuPanelA::Close()
{
    // The navigator is cleared here because Show(false) does not touch it.
    PlaySound(1);
    if (navigator)
        navigator->Clear();
    closeButton->ResetColor(GuiPalette::Statics().tint0);
    // Hiding has to come before the owner is called. The owner may open this same popup for its
    // next notice, and a later Show(false) would hide that one.
    Show(false);
    if (ownerKind == ResultScreen::kOwnerKind)
    {
        Ref<ResultScreen> screen = As<ResultScreen>(owner);
        if (screen)
        {
            screen->ShowScreen(true, true);
            screen->ShowNextUnlockNotice();
        }
    }
    else if (ownerKind == StageSelectScreenB::kOwnerKind)
        ReturnToWaveScreen<StageSelectScreenB>(owner);
    else if (ownerKind == StageSelectScreenC::kOwnerKind)
        ReturnToWaveScreen<StageSelectScreenC>(owner);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::MenuPanelA, "Assembly-CSharp", "Game", "MenuPanelA") {}
