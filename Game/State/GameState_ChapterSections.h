#pragma once
// What the chapter aspects of the game state share: a chapter's open flag
// and the save sections holding the flags (1) and the stage records (2).

#include <cstdint>

namespace Game::ChapterSections
{
inline constexpr int32_t kOpen = 1;
inline constexpr int32_t kFlagsSection = 1;
inline constexpr int32_t kRecordsSection = 2;
} // namespace Game::ChapterSections
