// GameState's start-up: the one instance, the background switch, the profile and
// record objects, the saved state (read, upgraded or created, and mended
// where a section does not load), the volumes, the operating system's major
// version, the ad gate and the input helpers.
#include "Game/State/GameState.h"

#include "Game/Core/GameSettings.h"
#include "Game/DataIO/SaveStore.h"
#include "Game/SceneUtilities/Ads/BannerAdController.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/KeyInputController.h"

#include "ScriptingApi/Audio/AudioListener.h"
#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/SystemInfo.h"
#include "ScriptingApi/Rendering/Screen.h"

#include "Platform/Aotrun/System/IO/File.h"
#include "Platform/Aotrun/System/Int32.h"

#include <vector>

namespace Game
{
using KeltoEngine::Debug;
using System::String;

namespace
{
// The sections the start-up reads from a current save, in order; 13 and 15
// are left to the screens that use them.
constexpr int32_t kLoadedSections[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 14};
constexpr int32_t kSettingsSection = 3;
constexpr int32_t kSettingsLength = 8;

struct Range
{
    int32_t element, lowest, highest;
};
// Volumes in percent and the quality level.
constexpr Range kSettingsRanges[] = {{2, 0, 100}, {3, 0, 2}, {5, 0, 100}};

void LogInDebug(Ref<String> text)
{
    if (Debug::get_isDebugBuild())
        Debug::Log(text);
}

Ref<String> MessageOf(Ref<System::Exception> error)
{
    return error ? error->get_Message() : Ref<String>("no further detail"_s);
}

// A section that raises while loading takes its defaults instead, so one
// bad value never stops the start-up. True when it had to.
bool LoadOrDefault(int32_t section)
{
    bool failed = false;
    TryCatch<System::Exception>([&] { GameState::SyncSection(section, false); },
                                [&](Ref<System::Exception> error) {
                                    failed = true;
                                    Debug::LogError("GameState: save section "_s + section +
                                                    " does not load and takes its defaults: "_s + MessageOf(error));
                                });
    if (failed)
        GameState::TransferSection(section, false, true);
    return failed;
}

// Settings shorter than the layout take the defaults; an element outside
// its range takes its default. True when anything changed.
bool MendSettings()
{
    GameState::StaticFields& s = GameState::Statics();
    Ref<Array<int32_t>> defaults = SaveStore::SplitInts(GameState::BuildDefaultSettingsText());
    if (!s.settings || s.settings->Length() < kSettingsLength)
    {
        Debug::LogError("GameState: the saved settings are incomplete and take their defaults"_s);
        s.settings = defaults;
        return true;
    }
    bool mended = false;
    for (const Range& range : kSettingsRanges)
    {
        const int32_t value = s.settings[range.element];
        if (value >= range.lowest && value <= range.highest)
            continue;
        Debug::LogError("GameState: setting "_s + range.element + " = "_s + value +
                        " is out of range and takes its default"_s);
        s.settings[range.element] = defaults[range.element];
        mended = true;
    }
    return mended;
}

// The language row stays the game's default unless the settings name
// another one ("game": {"languageIndex": 4} runs the record edition). A row
// the tables lack is refused, logged, so no lookup reads past them.
void ApplyLanguageSetting()
{
    GameState::StaticFields& s = GameState::Statics();
    const int32_t language = GameSettings::GetInt("game"_s, "languageIndex"_s, s.languageIndex);
    if (language >= 0 && language < s.languageCodes->Length())
    {
        s.languageIndex = language;
        return;
    }
    Debug::LogError("GameState: the language setting "_s + language + " names no language; it stays "_s +
                    s.languageIndex);
}

// Before the start-up first writes over a save file it could not read as
// it was, the file is copied beside it. False when the copy failed: then
// nothing may write over the file.
bool KeepCopyOfCurrentFile()
{
    Ref<String> path = SaveStore::Statics().filePath;
    if (String::IsNullOrEmpty(path) || !System::IO::File::Exists(path))
        return true;
    bool kept = true;
    TryCatch<System::Exception>(
        [&] {
            System::IO::File::Copy(path, path + String::New(GameState::kMendedCopySuffix), true);
            Debug::LogError("GameState: the save file was mended; its former bytes are kept in "_s + path +
                            String::New(GameState::kMendedCopySuffix));
        },
        [&](Ref<System::Exception> error) {
            kept = false;
            Debug::LogError("GameState: the save file could not be copied, so it is not written over: "_s +
                            MessageOf(error));
        });
    return kept;
}

// Step 7: the current save, an older one upgraded, or a new one.
void LoadSavedState(GameState& state)
{
    if (SaveStore::GetLoadFlag())
    {
        std::vector<int32_t> mended;
        for (int32_t section : kLoadedSections)
            if (LoadOrDefault(section))
                mended.push_back(section);
        if (MendSettings())
            mended.push_back(kSettingsSection);
        if (mended.empty() || !KeepCopyOfCurrentFile())
            return;
        for (int32_t section : mended)
            GameState::SyncSection(section, true);
        GameState::FlushSaveStore();
        return;
    }
    // A current file that did not load is written over below.
    const bool mayWrite = KeepCopyOfCurrentFile();
    if (SaveStore::FindOlderVersion())
    {
        LogInDebug("GameState: upgrading an older save"_s);
        const int32_t version = SaveStore::LoadOlderVersion();
        state.UpgradeSaveData(version, state.saveFormatVersion);
        SaveStore::UseCurrentVersion();
    }
    else
    {
        for (int32_t section : kLoadedSections)
            if (section != 0)
                LoadOrDefault(section);
    }
    if (MendSettings())
        GameState::SyncSection(kSettingsSection, true);
    GameState::SyncSection(0, true);
    if (mayWrite)
        GameState::FlushSaveStore();
}
} // namespace

void GameState::Awake() { Bootstrap(); }

void GameState::Bootstrap()
{
    StaticFields& s = Statics();
    if (s.instance)
    {
        KeltoEngine::Object::Destroy(get_gameObject());
        LogInDebug("GameState: one is already live; this one is destroyed"_s);
        return;
    }
    LogInDebug("GameState: starting"_s);
    s.instance = this;
    KeltoEngine::Application::set_runInBackground(false);
    KeltoEngine::Application::set_targetFrameRate(60);
    Ref<KeltoEngine::GameObject> root = KeltoEngine::GameObject::FindWithTag(String::New(kPersistentTag));
    if (root)
        KeltoEngine::Object::DontDestroyOnLoad(root);

    ApplyLanguageSetting();
    s.profile = New<PlayerProfile>();
    for (int32_t i = 0; i < s.recordBooks->Length(); ++i)
        s.recordBooks[i] = New<RecordEntry>();
    s.recordHelpers[0] = New<RewardEntry>();

    LoadSavedState(*this);

    KeltoEngine::AudioListener::set_volume(1.0f);
    SetSoundVolume(float(s.settings[2]));
    SetMusicVolume(float(s.settings[5]));
    if (s.promptsLeft != s.promptRepeatsDefault)
        s.promptSkipVisits = 0;
    s.osMajorVersion = ParseOsMajorVersion(KeltoEngine::SystemInfo::get_operatingSystem(), s.osMajorVersion);
    BannerAdController::Statics().adsEnabled = true;

    if (s.keyInputEnabled)
    {
        if (!KeyInputController::Statics().instance)
            KeyInputController::CreateInstance();
        if (!s.keyInput)
            s.keyInput = KeyInputController::Statics().instance;
    }
    if (s.navigatorEnabled)
    {
        s.navigator = New<GridNavigator>();
        KeltoEngine::Screen::set_showCursor(false);
    }
}

int32_t GameState::ParseOsMajorVersion(Ref<String> text, int32_t keep)
{
    if (!text)
        return keep;
    auto words = text->Split(String::New(kOsWordSeparator)->get_Chars(0));
    int32_t version = keep;
    for (int32_t j = 2; j < words->Length(); ++j)
    {
        if (!words[0]->Contains(String::New(kOsFirstWord)) || !words[1]->Contains(String::New(kOsSecondWord)))
            break;
        Ref<String> word = words[j];
        Ref<String> separator = String::New(kOsVersionSeparator);
        if (word->Contains(separator))
            word = word->Split(separator->get_Chars(0))[0];
        if (System::Int32::TryParse(word, version))
            break;
    }
    return version;
}
} // namespace Game
