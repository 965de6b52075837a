/*
 * Shows a set of pictures one page at a time and turns them by button, key or flick. Awake takes
 * the scene's textures and page list and sets the first page, and Start builds the key grid. Each
 * frame handles keys first, then held buttons, then the flick, and a held button ends the frame.
 * All ways of turning meet in PreviousPage and NextPage, which wrap pageIndex and redraw the
 * picture and label. The flick state is the pair swiping and swipeFingerId, which ResetSwipe
 * clears together.
 */
#include "Game/Menus/LevelMenuF.h"

#include "Game/Effects/Audio/KeptSourceSound.h"
#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Core/DevelopmentLog.h"
#include "Game/Menus/MenuSceneNames.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Input/Input.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
namespace
{
constexpr int32_t kExitButton = 0;
constexpr int32_t kNextButton = 1;
constexpr int32_t kPreviousButton = 2;
constexpr int32_t kTurnSound = 0;
constexpr int32_t kExitSound = 1;

// Row comes first here, while the navigator's Select takes the column first. The exit cell (0, 1)
// is therefore selected as Select(1, 0).
Ref<Array<int32_t>> Cell(int32_t row, int32_t column)
{
    Ref<Array<int32_t>> cell = Array<int32_t>::New(2);
    cell[0] = row;
    cell[1] = column;
    return cell;
}
} // namespace

void LevelMenuF::ctor()
{
    pages = Array<KeltoEngine::Texture>::New(1);
    buttonTextures = Array<KeltoEngine::GUITexture>::New(3);
    swipeThreshold = 24;
    // -1 means that no finger is being followed; HandleFlick accepts a new one only in that state.
    swipeFingerId = -1;
    // Each held button selects its own cell; the previous button has no grid
    // entry, so its cell only moves the cursor.
    buttonCells = Array<Array<int32_t>>::New(3);
    buttonCells[kExitButton] = Cell(0, 1);
    buttonCells[kNextButton] = Cell(0, 0);
    buttonCells[kPreviousButton] = Cell(1, 0);
}

void LevelMenuF::Awake()
{
    buttons = Array<TouchButton>::New(buttonTextures->Length());
    for (int32_t i = 0; i < buttonTextures->Length(); ++i)
        buttons[i] = New<TouchButton>(buttonTextures[i]);
    // Scaled in place, so this may run only once per object: with a scale of 2, 24 becomes 48, and
    // a second pass would make it 96.
    swipeThreshold = swipeThreshold * ScreenScale::GetScale();
    pageTexture->set_texture(pages[0]);
    // Read once: if the picture's inset changes later, the flick area does not follow it.
    pageRect = pageTexture->get_pixelInset();
    // The count and index must be set before RefreshPageLabel, which prints both. The count is
    // also what page turns wrap on, so a later change to the list's length goes unnoticed.
    pageCount = pages->Length();
    pageIndex = 0;
    RefreshPageLabel();
    keyInput = GameState::GetKeyInput();
    navigator = GameState::GetNavigator();
}

void LevelMenuF::Start()
{
    soundPlayer = As<SoundPlayer>(GetComponent("SoundPlayer"_s));
    if (navigator)
        BuildNavigatorGrid();
}

void LevelMenuF::BuildNavigatorGrid()
{
    // Rebuilt from nothing at Start and whenever the panel is shown, which also puts the cursor
    // back on the next button. The buttons return to their normal tint before the cursor selects
    // one.
    navigator->Reset();
    for (int32_t i = 0; i < buttonTextures->Length(); ++i)
        buttonTextures[i]->set_color(GuiPalette::Statics().tint0);
    navigator->AddEntry(buttonTextures[kNextButton]->get_gameObject(), 0, 0);
    navigator->AddEntry(buttonTextures[kExitButton]->get_gameObject(), 1, 0);
    navigator->RecountColumns();
    navigator->RecountRows(0);
    navigator->Select(0, 0);
}

void LevelMenuF::SetVisible(bool show)
{
    get_gameObject()->SetActiveRecursively(show);
    if (show && navigator)
        BuildNavigatorGrid();
}

void LevelMenuF::ResetSwipe()
{
    swipeFingerId = -1;
    swiping = false;
}

void LevelMenuF::Update()
{
    HandleKeys();
    // During a flick the buttons are not asked, so a finger that slides from the picture onto a
    // button does not press it.
    if (!swiping && HandleButtons())
        return;
    HandleFlick();
}

void LevelMenuF::HandleKeys()
{
    // Without a key controller, key navigation counts as active.
    bool keyMode = true;
    if (keyInput)
        keyMode = keyInput->IsKeyNavigationActive();
    if (!navigator)
        return;
    navigator->UpdateBlink(keyMode);
    // Works only on the exit cell; in column 0 the pages are turned with left and right instead.
    if (GuiUtil::EditorKeyUpX() && navigator->GetColumn() != 0 && navigator->GetRow() == 0)
        ExitToTitleScene();
    if (GuiUtil::EditorKeyUpArrowUp())
    {
        PlaySound(kTurnSound);
        navigator->MoveColumn(false);
    }
    else if (GuiUtil::EditorKeyUpArrowDown())
    {
        PlaySound(kTurnSound);
        navigator->MoveColumn(true);
    }
    // The column is read again here, so an up or down key handled above in the same frame already
    // counts.
    if (GuiUtil::EditorKeyUpArrowLeft())
    {
        if (navigator->GetColumn() == 0)
            OnNextButton();
        else
            navigator->MoveRow(false);
    }
    else if (GuiUtil::EditorKeyUpArrowRight())
    {
        if (navigator->GetColumn() == 0)
            OnPreviousButton();
        else
            navigator->MoveRow(true);
    }
}

bool LevelMenuF::HandleButtons()
{
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    for (int32_t i = 0; i < buttons->Length(); ++i)
    {
        // The first held button in index order wins, and later ones are not asked in this frame.
        if (!GuiUtil::IsButtonHeld(buttons[i], palette.tint0, palette.tint3))
            continue;
        Ref<Array<int32_t>> cell = buttonCells[i];
        // The cursor moves only when it is elsewhere, so holding a button does not select its cell
        // again every frame. The row count is then renewed for the column just entered.
        if (navigator && (navigator->GetRow() != cell[0] || navigator->GetColumn() != cell[1]))
        {
            navigator->Select(cell[1], cell[0]);
            navigator->SetSavedColor(palette.tint0);
            navigator->RecountRows(cell[1]);
        }
        if (GuiUtil::CheckButtonTouch(buttons[i], false, palette.tint3, palette.tint1))
        {
            if (i == kExitButton)
                ExitToTitleScene();
            else if (i == kNextButton)
                OnNextButton();
            else if (i == kPreviousButton)
                OnPreviousButton();
        }
        // Reached even if the press has not fired yet: while a button is held, no flick is
        // handled.
        return true;
    }
    return false;
}

void LevelMenuF::HandleFlick()
{
    using KeltoEngine::Input;
    using KeltoEngine::TouchPhase;
    if (Input::get_touchCount() == 0)
    {
        ResetSwipe();
        return;
    }
    const KeltoEngine::Touch touch = Input::GetTouch(0);
    // A flick can start only in the frame a touch begins inside the picture. After a page turn has
    // reset the state, the same touch cannot begin again, so a long drag turns one page.
    if (swipeFingerId == -1 && pageRect.Contains(touch.get_position()) && touch.get_phase() == TouchPhase::Began)
    {
        swipeFingerId = touch.get_fingerId();
        swiping = true;
    }
    if (!swiping)
        return;
    if (touch.get_fingerId() == swipeFingerId)
    {
        // This is the movement since the last frame, not the whole distance of the drag. With a
        // threshold of 48, a step of 50 goes to the previous page and -50 to the next, while
        // exactly 48 does nothing.
        const float dx = touch.get_deltaPosition().x;
        if (dx > 0 && dx > swipeThreshold)
        {
            PreviousPage();
            ResetSwipe();
        }
        else if (dx < 0 && dx < -swipeThreshold)
        {
            NextPage();
            ResetSwipe();
        }
    }
    else if (touch.get_phase() == TouchPhase::Ended || touch.get_phase() == TouchPhase::Canceled)
        ResetSwipe();
}

void LevelMenuF::ShowPage()
{
    pageTexture->set_texture(pages[pageIndex]);
    RefreshPageLabel();
    LogInDevelopment("LevelMenuF: page "_s + pageIndex);
}

void LevelMenuF::PreviousPage()
{
    // The count is added to keep the dividend from going negative: on page 0 of 5, (0 - 1 + 5)
    // leaves remainder 4, the last page.
    pageIndex = Rem(pageIndex - 1 + pageCount, pageCount);
    ShowPage();
}

void LevelMenuF::NextPage()
{
    pageIndex = Rem(pageIndex + 1, pageCount);
    ShowPage();
}

// The index counts from 0 and the label from 1, so index 0 of 5 pages reads 1 / 5.
void LevelMenuF::RefreshPageLabel() { pageLabel->set_text(""_s + (pageIndex + 1) + " / "_s + pageCount); }

void LevelMenuF::Close() { SetVisible(false); }

void LevelMenuF::ExitToTitleScene()
{
    PlaySound(kExitSound);
    KeltoEngine::Application::LoadLevel(FadePanel::ResolveSceneName(System::String::New(kTitleSceneName)));
}

void LevelMenuF::OnPreviousButton()
{
    // The sound is played here and not in PreviousPage, which the flick calls directly and
    // silently.
    PlaySound(kTurnSound);
    PreviousPage();
}

void LevelMenuF::OnNextButton()
{
    PlaySound(kTurnSound);
    NextPage();
}

void LevelMenuF::PlaySound(int32_t index) { soundSource = PlayOnKeptSource(soundPlayer, soundSource, index); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::LevelMenuF, "Assembly-CSharp", "Game", "LevelMenuF") {}
