/*
 * Runs a prompt with three buttons: later, a link chosen by language and a fixed link. Update
 * turns a key press or a tap into a button index, and RunAction maps that index to its action.
 * Each action tells the owner the result, logs the choice, updates the prompt count and closes the
 * panel, which destroys its object. SetOwner has to run before a choice for the title menu to hear
 * of it.
 */
#include "Game/Effects/Services/LinkButtons.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/Services/ServicesTexts.h"
#include "Game/Menus/Title/TitleMenu.h"
#include "Game/Plugins/AnalyticsBinding.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/KeyInputController.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
namespace
{
// These are also the positions in buttonTextures and the navigator's rows, so the textures must be
// assigned in this order.
constexpr int32_t kLater = 0, kLanguageLink = 1, kFixedLink = 2;
} // namespace

// SetupNavigator visits exactly three rows, so the array needs at least three textures.
void LinkButtons::ctor() { buttonTextures = Array<KeltoEngine::GUITexture>::New(3); }

void LinkButtons::Start()
{
    buttons = Array<TouchButton>::New(buttonTextures->Length());
    for (int32_t i = 0; i < buttons->Length(); ++i)
        buttons[i] = New<TouchButton>(buttonTextures[i]);
    keyInput = GameState::GetKeyInput();
    navigator = GameState::GetNavigator();
    // Comes after the navigator is fetched, as it does nothing without one.
    SetupNavigator();
}

void LinkButtons::SetupNavigator()
{
    if (!navigator)
        return;
    // The navigator comes from GameState rather than from this panel, so it is reset before the
    // three buttons are added as column 0.
    navigator->Reset();
    for (int32_t row = 0; row < 3; ++row)
        navigator->AddEntry(buttonTextures[row]->get_gameObject(), 0, row);
    navigator->RecountColumns();
    navigator->RecountRows(0);
    // The language link starts highlighted.
    navigator->Select(0, kLanguageLink);
}

bool LinkButtons::SetOwner(Ref<KeltoEngine::GameObject> ownerObject)
{
    // Returns true when the object has no title menu, so true means that no owner was set.
    owner = ownerObject->GetComponent<TitleMenu>();
    if (!owner)
        return true;
    ownerKind = 0;
    return false;
}

void LinkButtons::SetActive(bool active) { get_gameObject()->SetActiveRecursively(active); }

void LinkButtons::ClearInputBlock() { inputBlocked = false; }

void LinkButtons::Update()
{
    // Without a key input controller, key navigation counts as active.
    const bool keysActive = keyInput ? keyInput->IsKeyNavigationActive() : true;
    if (navigator)
    {
        navigator->UpdateBlink(keysActive);
        if (GuiUtil::EditorKeyUpX())
            RunAction(navigator->GetRow());
        // Up and left step back a row, down and right step forward. At most one step is made a
        // frame, and backwards wins if both are released together.
        if (GuiUtil::EditorKeyUpArrowUp() || GuiUtil::EditorKeyUpArrowLeft())
            navigator->MoveRow(false);
        else if (GuiUtil::EditorKeyUpArrowDown() || GuiUtil::EditorKeyUpArrowRight())
            navigator->MoveRow(true);
    }
    // The block covers touches only; the key handling above has already run.
    if (inputBlocked)
        return;
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    for (int32_t i = 0; i < buttons->Length(); ++i)
    {
        if (!GuiUtil::IsButtonHeld(buttons[i], palette.tint0, palette.tint3))
            continue;
        // Moves the highlight to the button under the finger, so keys continue from there.
        if (navigator && navigator->GetRow() != i)
        {
            navigator->Select(0, i);
            navigator->SetSavedColor(palette.tint0);
            navigator->RecountRows(0);
        }
        // A touch that ended over the button: a tap. One button a frame.
        if (GuiUtil::CheckButtonTouch(buttons[i], false, palette.tint3, palette.tint1))
            RunAction(i);
        // Leaves after the first held button even if no tap ended on it, so with two buttons held
        // the lower index wins.
        return;
    }
}

// An index outside 0 to 2 does nothing.
void LinkButtons::RunAction(int32_t button)
{
    if (button == kLater)
        OnLaterPressed();
    else if (button == kLanguageLink)
        OnLocalizedLinkPressed();
    else if (button == kFixedLink)
        OnFixedLinkPressed();
}

void LinkButtons::Close()
{
    SetActive(false);
    // The owner hears of the closing before the object is destroyed.
    NotifyOwnerPanelOpen(false);
    KeltoEngine::Object::Destroy(get_gameObject());
}

void LinkButtons::NotifyOwnerResult(int32_t value)
{
    // A panel without an owner skips the notice and still completes its action.
    if (ownerKind == 0 && owner)
        owner->NotifyPanelResult(value);
}

void LinkButtons::NotifyOwnerPanelOpen(bool open)
{
    if (ownerKind == 0 && owner)
        owner->SetPanelOpen(open);
}

void LinkButtons::LogChoice(Ref<System::String> value)
{
    if (!GameState::Statics().analyticsEnabled)
        return;
    Ref<AnalyticsParameters> parameters = New<AnalyticsParameters>();
    parameters->Add(ServicesTexts::LinkChoiceParameter(), value);
    AnalyticsBinding::LogEvent(ServicesTexts::LinkEvent(), parameters, false);
}

void LinkButtons::OnLaterPressed()
{
    // Later reports 1 to the owner and passes false to the prompt count; both links report 0 and
    // pass true.
    NotifyOwnerResult(1);
    LogChoice(ServicesTexts::LinkLaterValue());
    GameState::UpdatePromptsLeft(false);
    Close();
}

void LinkButtons::OnLocalizedLinkPressed()
{
    NotifyOwnerResult(0);
    OpenLink(ServicesTexts::LanguageLinkUrl(GameState::Statics().languageIndex), ServicesTexts::LinkLanguageValue());
}

void LinkButtons::OnFixedLinkPressed()
{
    NotifyOwnerResult(0);
    OpenLink(ServicesTexts::FixedLinkUrl(), ServicesTexts::LinkFixedValue());
}

void LinkButtons::OpenLink(Ref<System::String> url, Ref<System::String> choice)
{
    // Logged before the page opens, because opening it can send the game to the background.
    LogChoice(choice);
    // An edition without its own page opens none; the prompt still stops.
    if (!System::String::IsNullOrEmpty(url.Get()))
        KeltoEngine::Application::OpenURL(url);
    LogInDevelopment(ServicesTexts::OpenedLinkLog() + url);
    GameState::UpdatePromptsLeft(true);
    Close();
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::LinkButtons, "Assembly-CSharp", "Game", "LinkButtons") {}
