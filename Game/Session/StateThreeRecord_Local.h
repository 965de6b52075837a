#pragma once
// What StateThreeRecord's defaults and reply handling share: stores by key
// text, list stores that report a refusal in development builds.

#include "Game/Core/DevelopmentLog.h"
#include "Game/Session/PreferenceArrays.h"
#include "Game/Session/StateThreeKeys.h"

#include "ScriptingApi/Core/PlayerPrefs.h"

#include "Platform/Aotrun/Managed.h"

namespace Game::StateThreeDetail
{
using Aotrun::Array;
using Aotrun::Ref;
using System::String;

inline Ref<String> Key(const char* key) { return String::New(key); }

inline void StoreInt(const char* key, int32_t value) { KeltoEngine::PlayerPrefs::SetInt(Key(key), value); }

inline void StoreNames(const char* key, const Ref<Array<String>>& names)
{
    if (!PreferenceArrays::SetStringArray(Key(key), names))
        LogInDevelopment(String::New(StateThreeKeys::kNamesNotStored) + Key(key));
}

inline void StoreList(const char* key, const Ref<Array<int32_t>>& list)
{
    if (!PreferenceArrays::SetIntArray(Key(key), list))
        LogInDevelopment(String::New(StateThreeKeys::kListNotStored) + Key(key));
}
} // namespace Game::StateThreeDetail
