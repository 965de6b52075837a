// The options panel's hidden debug menu, drawn in the GUI pass while
// showDebugGui is set: the device language, then rows of buttons that
// switch the debug flags, unlock or lock the stages, reset prompt and date
// states, fill counts and currency, delete the saves, and close the menu.
#include "Game/Battle/Dialogs/OptionsPanel.h"

#include "Game/DataIO/SaveStore.h"
#include "Game/Menus/Shop/ShopItemButton.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Behaviour.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/IMGUI/GUILayout.h"
#include "ScriptingApi/IMGUI/GUISkin.h"

#include "Platform/Aotrun/System/Int32.h"

#include <iterator>

namespace Game
{
using KeltoEngine::GUILayout;
using System::String;

namespace
{
// The engine's system language names, by their enumeration value.
constexpr const char* kLanguageNames[] = {
    "Afrikaans", "Arabic",     "Basque",   "Belarusian", "Bulgarian",  "Catalan",   "Chinese",       "Czech",
    "Danish",    "Dutch",      "English",  "Estonian",   "Faroese",    "Finnish",   "French",        "German",
    "Greek",     "Hebrew",     "Hugarian", "Icelandic",  "Indonesian", "Italian",   "Japanese",      "Korean",
    "Latvian",   "Lithuanian", "Norwegian", "Polish",    "Portuguese", "Romanian",  "Russian",       "SerboCroatian",
    "Slovak",    "Slovenian",  "Spanish",  "Swedish",    "Thai",       "Turkish",   "Ukrainian",     "Vietnamese",
    "Unknown"};

// Index 40 gives the last name, "Unknown"; a value past the table, such as 41, is shown as its
// number.
Ref<String> LanguageName(int32_t language)
{
    if (language >= 0 && language < int32_t(std::size(kLanguageNames)))
        return String::New(kLanguageNames[language]);
    return System::Int32::ToString(language);
}

void Follow(const Ref<KeltoEngine::GameObject>& object, bool active)
{
    if (object)
        object->SetActiveRecursively(active);
}
} // namespace

bool OptionsPanel::DebugButton(Ref<String> text)
{
    // The layout call takes its hints as an array, here with the fixed height as its single
    // element.
    Ref<KeltoEngine::GUILayoutHints> hints = KeltoEngine::GUILayoutHints::New(1);
    (*hints)[0] = GUILayout::Height(48).Get();
    return GUILayout::Button(text, hints);
}

void OptionsPanel::DebugLabel(Ref<String> text) { GUILayout::Label(text, nullptr); }

// Each button call both draws the button and reports its click, so an action runs in the middle of
// the pass. A label showing a flag was built before the click and displays the new value on the
// next pass. Every BeginHorizontal needs its EndHorizontal, so no action may return early between
// them.
void OptionsPanel::OnGUI()
{
    if (!showDebugGui)
        return;
    KeltoEngine::GUI::get_skin()->set_font(debugFont);
    // A non-const reference: the assignments below change the game's live state directly, not the
    // panel's working copy.
    GameState::StaticFields& state = GameState::Statics();
    DebugLabel("Language: "_s + LanguageName(KeltoEngine::Application::get_systemLanguage()) + ", "_s +
               GameState::GetLanguageCode() + " #"_s + state.languageIndex);

    GUILayout::BeginHorizontal(nullptr);
    if (DebugButton("Debug all "_s + state.debugToggleA))
        GameState::SetDebugToggles(!state.debugToggleA);
    if (DebugButton("Unlock all"_s))
        GameState::SetAllStagesUnlocked(true);
    if (DebugButton("Lock all"_s))
        GameState::SetAllStagesUnlocked(false);
    GUILayout::EndHorizontal();

    DebugLabel("Flags"_s);
    GUILayout::BeginHorizontal(nullptr);
    if (DebugButton("Flag A "_s + state.debugToggleB))
    {
        // The object is switched along with the flag, because Awake reads the flags only when the
        // panel wakes.
        state.debugToggleB = !state.debugToggleB;
        Follow(debugObjectA, state.debugToggleB);
    }
    if (DebugButton("Flag B "_s + state.debugToggleC))
    {
        state.debugToggleC = !state.debugToggleC;
        Follow(debugObjectB, state.debugToggleC);
    }
    if (DebugButton("Low quality"_s))
    {
        // Written to both arrays: the live one so that the level applies without Confirm, and the
        // copy so that a later Confirm does not put the old level back. The copy exists only once
        // Open has run.
        editedSettings[3] = 0;
        state.settings[3] = 0;
        if (KeltoEngine::Debug::get_isDebugBuild())
            KeltoEngine::Debug::Log("OptionsPanel: quality "_s + GameState::GetQualityLevel());
    }
    if (DebugButton("Prompt reset"_s))
    {
        // Both fields are zeroed before the section is synced, so the sync sees the new values.
        state.linkOfferUsed = 0;
        state.linkOfferCountdown = 0;
        GameState::SyncSection(8, true);
    }
    GUILayout::EndHorizontal();

    GUILayout::BeginHorizontal(nullptr);
    if (DebugButton("No damage "_s + state.debugToggleE))
        state.debugToggleE = !state.debugToggleE;
    if (DebugButton("Full counts"_s))
    {
        // This refers to the profile's own array, so the loop changes the profile itself; the
        // array needs at least three slots.
        Ref<Array<int32_t>> counts = GameState::GetPlayerProfile()->defeatsBySlot;
        for (int32_t slot = 0; slot < 3; ++slot)
            counts[slot] = 999;
    }
    if (DebugButton("Currency +100000"_s))
        ShopItemButton::ChangeCurrency(100000);
    GUILayout::EndHorizontal();

    DebugLabel("Save"_s);
    GUILayout::BeginHorizontal(nullptr);
    // Nothing here resets the settings held in memory, and a later Confirm stores the working copy
    // again.
    if (DebugButton("Delete save"_s))
        SaveStore::DeleteFile();
    if (DebugButton("Delete all saves"_s))
        SaveStore::DeleteAllFiles();
    if (DebugButton("Date reset"_s))
        state.promptStartDate = Array<int32_t>::New({2013, 1, 1});
    if (DebugButton("Counter reset"_s))
    {
        state.promptsLeft = 9;
        state.promptShownThisRun = false;
    }
    GUILayout::EndHorizontal();

    if (DebugButton("Close"_s))
    {
        // Closes only the debug menu; the options panel stays open. Clearing the flag also keeps
        // SetVisible from enabling the behaviour at the next show, which disabling it alone would
        // not do.
        showDebugGui = false;
        debugGuiBehaviour->set_enabled(false);
    }
}
} // namespace Game
