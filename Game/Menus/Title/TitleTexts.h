#pragma once
// The title menu's fixed texts. The link addresses and the scenes its
// buttons open are settings of the "Title" area (GameSettings) with these
// defaults, so a deployment can point them elsewhere.
//
// Thread: main thread only.

#include "Game/Core/GameSettings.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>
#include <string>

namespace Game::TitleTexts
{
using Aotrun::Ref;
using Aotrun::operator""_s;

inline Ref<System::String> Setting(const char* key, const char* fallback)
{
    return GameSettings::GetText("Title"_s, System::String::New(key), System::String::New(fallback));
}

// Between the parts of the information address (shared with the link
// screens, which split on it).
inline Ref<System::String> Separator() { return "_"_s; }

inline Ref<System::String> HomeAddress() { return Setting("homeUrl", "https://kelto.example/"); }
// Language 2 has a news page of its own.
inline Ref<System::String> NewsAddress(int32_t language)
{
    return language == 2 ? Setting("newsUrlLanguage2", "https://kelto.example/ja/news/")
                         : Setting("newsUrl", "https://kelto.example/news/");
}
// The information address: prefix, info text, separator, language, middle,
// then the escaped device part (model, separator, system, suffix).
inline Ref<System::String> InfoPrefix() { return Setting("infoUrl", "https://kelto.example/info?v="); }
inline Ref<System::String> InfoMiddle() { return "&device="_s; }
inline Ref<System::String> DeviceSuffix() { return "_end"_s; }
// What the escaped device part has in place of its spaces, and what the
// address carries instead.
inline Ref<System::String> EscapedSpace() { return "+"_s; }
inline Ref<System::String> SpaceReplacement() { return "%20"_s; }

// The store page by operating system generation (7, 8, any other) and
// language 0-3; empty outside those languages.
inline Ref<System::String> StoreAddress(int32_t osMajorVersion, int32_t language)
{
    if (language < 0 || language > 3)
        return System::String::Empty();
    static const char* const kCodes[] = {"en", "fr", "ja", "zh"};
    const char* generation = osMajorVersion == 7 ? "ios7" : osMajorVersion == 8 ? "ios8" : "ios";
    const std::string key = std::string("storeUrl_") + generation + "_" + kCodes[language];
    const std::string fallback = std::string("https://store.kelto.example/") + generation + "/" + kCodes[language];
    return Setting(key.c_str(), fallback.c_str());
}

// Scenes: the start button's, the second scene per edition, the record
// board and inbox scenes of the record edition.
inline Ref<System::String> StartScene() { return Setting("startScene", "ChapterSelect"); }
inline Ref<System::String> SecondScene(int32_t language)
{
    return language == 4 ? Setting("secondSceneLanguage4", "OfferRecords") : Setting("secondScene", "Offer");
}
inline Ref<System::String> SceneA() { return Setting("sceneA", "RecordBoard"); }
inline Ref<System::String> SceneB() { return Setting("sceneB", "Inbox"); }

// The link prompt prefab, resolved for tablets.
inline Ref<System::String> LinkPromptPrefab() { return "Prefabs/LinkPrompt"_s; }

// Class names looked up on objects, and the record screen's operations.
inline Ref<System::String> SoundPlayerClass() { return "SoundPlayer"_s; }
inline Ref<System::String> TextureSelectorClass() { return "LayoutTextureSelector"_s; }
inline Ref<System::String> RecordFirstOperation() { return "OpenRanking"_s; }
inline Ref<System::String> RecordSecondOperation() { return "FetchRewards"_s; }
// The message a result sink gets with a panel's answer.
inline Ref<System::String> ResultMessage() { return "OnPanelResult"_s; }

inline Ref<System::String> MissingLeaderboardPanelLog() { return "TitleMenu: no leaderboard panel object"_s; }
} // namespace Game::TitleTexts
