#pragma once
// The leaderboard service's stored records: the local player's achievements
// and every reported score, as one text file. A line per record, fields
// separated by tabs, after the header line "kelto-game-service 1":
//   A <tab> id <tab> percent <tab> hidden <tab> date
//   S <tab> leaderboard <tab> player <tab> value <tab> date
// IDs holding a tab, a line break or nothing are never stored.
//
// Thread: any; the caller serialises access.

#include "Platform/Services/GameServiceTypes.h"

#include <string>
#include <vector>

namespace Services
{
struct GameStoreContents
{
    std::vector<GameAchievement> achievements;
    std::vector<GameScore> scores;
};

inline constexpr size_t kGameStoreMaxBytes = 4u << 20;

// Whether the text is a valid store; contents are filled only then, error
// says what is wrong otherwise.
bool ParseGameStore(const std::string& text, GameStoreContents& contents, std::string& error);
std::string FormatGameStore(const GameStoreContents& contents);
// Whether an ID can be stored.
bool IsStorableGameId(const std::string& id);

// The file of folder: absent gives empty contents; an unreadable or corrupt
// file is renamed with ".corrupt" appended, logged, and gives empty contents.
GameStoreContents LoadGameStore(const std::string& folder);
// Written to a temporary file and renamed; false (logged) on failure.
bool SaveGameStore(const std::string& folder, const GameStoreContents& contents);
} // namespace Services
