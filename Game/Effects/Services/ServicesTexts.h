#pragma once
// The fixed texts of the start-up script, the link prompt and the notice
// panel. What a deployment may change (the analytics key, the link
// addresses) is a setting of the "Services" area with these defaults.
//
// Thread: main thread only.

#include "Game/Core/GameSettings.h"

#include "Platform/Aotrun/Managed.h"

namespace Game::ServicesTexts
{
using Aotrun::Ref;
using Aotrun::operator""_s;

inline Ref<System::String> Setting(const char* key, const char* fallback)
{
    return GameSettings::GetText("Services"_s, System::String::New(key), System::String::New(fallback));
}

// The start-up: analytics session and event, the first level.
inline Ref<System::String> AnalyticsKey() { return Setting("analyticsKey", "KELTO-ANALYTICS-KEY"); }
inline Ref<System::String> StartupEvent() { return "GameStart"_s; }
inline Ref<System::String> DeviceParameter() { return "device"_s; }
inline Ref<System::String> DeviceSeparator() { return " / "_s; }
inline Ref<System::String> FirstLevel() { return "StartUp"_s; }

// The link prompt: the analytics event and its values, the addresses.
inline Ref<System::String> LinkEvent() { return "LinkPrompt"_s; }
inline Ref<System::String> LinkChoiceParameter() { return "choice"_s; }
inline Ref<System::String> LinkLaterValue() { return "later"_s; }
inline Ref<System::String> LinkLanguageValue() { return "language link"_s; }
inline Ref<System::String> LinkFixedValue() { return "fixed link"_s; }
// Languages 0 to 3 each open their own page.
inline Ref<System::String> LanguageLinkUrl(int32_t language)
{
    static const char* const kKeys[] = {"linkUrl0", "linkUrl1", "linkUrl2", "linkUrl3"};
    static const char* const kDefaults[] = {"https://kelto.example/en/", "https://kelto.example/fr/",
                                            "https://kelto.example/ja/", "https://kelto.example/zh/"};
    if (language < 0 || language > 3)
        return System::String::Empty();
    return Setting(kKeys[language], kDefaults[language]);
}
inline Ref<System::String> FixedLinkUrl() { return Setting("fixedLinkUrl", "https://kelto.example/more/"); }
inline Ref<System::String> OpenedLinkLog() { return "LinkButtons: opening "_s; }

// The notice panel's field separator.
inline Ref<System::String> NoticeSeparator() { return "|"_s; }
} // namespace Game::ServicesTexts
