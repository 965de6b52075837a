#pragma once
// What the game state tests share: a guard that puts back every GameState
// and GameData member a test changes, so the defaults stay the defaults for
// the tests that follow.

#include "Game/Data/GameData.h"
#include "Game/DataIO/SaveStore.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"

#include "Platform/Aotrun/Handle.h"

namespace GameStateTesting
{
using namespace Aotrun;
using Game::GameData;
using Game::GameState;

class StateGuard
{
public:
    StateGuard()
        : m_Language(GameState::Statics().languageIndex), m_Mode(GameState::Statics().currentMode),
          m_Stage(GameState::Statics().currentStage), m_Chapters(GameState::Statics().chapterByMode),
          m_ItemStates(GameState::Statics().itemStates), m_Profile(GameState::Statics().profile),
          m_ItemRecords(GameData::Statics().itemRecords), m_WeaponStats(GameData::Statics().weaponStats)
    {
        // Tests write into these: give them copies of their own.
        GameState::Statics().chapterByMode = Array<int32_t>::New(3);
        GameState::Statics().itemStates = Game::SaveStore::SplitInts3(GameState::Statics().itemStatesDefaultText);
    }
    ~StateGuard()
    {
        GameState::StaticFields& s = GameState::Statics();
        s.languageIndex = m_Language;
        s.currentMode = m_Mode;
        s.currentStage = m_Stage;
        s.chapterByMode = m_Chapters.Get();
        s.itemStates = m_ItemStates.Get();
        s.profile = m_Profile.Get();
        GameData::Statics().itemRecords = m_ItemRecords.Get();
        GameData::Statics().weaponStats = m_WeaponStats.Get();
    }
    StateGuard(const StateGuard&) = delete;
    StateGuard& operator=(const StateGuard&) = delete;

private:
    int32_t m_Language, m_Mode, m_Stage;
    Handle<Array<int32_t>> m_Chapters;
    Handle<Array<Array<Array<int32_t>>>> m_ItemStates;
    Handle<Game::PlayerProfile> m_Profile;
    Handle<Array<Array<Array<System::String>>>> m_ItemRecords;
    Handle<Array<Array<Array<float>>>> m_WeaponStats;
};
} // namespace GameStateTesting
