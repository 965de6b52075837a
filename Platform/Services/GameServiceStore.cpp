/*
 * Turns achievements and scores into tab-separated text and back, and moves that text to and from
 * one file in a folder. Saving formats the records, writes a temporary file and moves it over the
 * store. Loading checks the size, reads the file and parses it, and a single bad line rejects the
 * whole file. Formatting and parsing mirror each other, so a change to a record's fields must be
 * made in both. Nothing here locks.
 */
#include "Platform/Services/GameServiceStore.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Log/Log.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace Services
{
namespace
{
const char kStoreHeader[] = "kelto-game-service 1";
const char kStoreFileName[] = "GameService.txt";

// Keeps empty fields, so "A", tab, tab, "5" gives three fields with an empty middle one. An empty
// line still gives one empty field, which is why ParseGameStore can read the first field
// unchecked.
std::vector<std::string> SplitStoreLine(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;)
    {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

bool ParseStoreInt(const std::string& text, int64_t& value)
{
    // Without the empty check, strtoll would consume nothing and the end test below would accept
    // the text as 0. Twenty characters is the length of the smallest 64-bit value,
    // -9223372036854775808.
    if (text.empty() || text.size() > 20)
        return false;
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    // errno catches values out of range; the end pointer catches trailing characters, as in "12x".
    // On failure value keeps what it had.
    if (errno != 0 || end != text.c_str() + text.size())
        return false;
    value = parsed;
    return true;
}

bool ParseStorePercent(const std::string& text, double& value)
{
    if (text.empty() || text.size() > 32)
        return false;
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    // strtod also accepts "inf" and "nan", so the finite test is needed. Values above 100 pass.
    if (end != text.c_str() + text.size() || !std::isfinite(parsed) || parsed < 0.0)
        return false;
    value = parsed;
    return true;
}

std::string StorePath(const std::string& folder) { return AppendPathName(folder, kStoreFileName); }
} // namespace

bool IsStorableGameId(const std::string& id)
{
    // A tab would add a field and a line break would end the record early, so either would make
    // the line unreadable on the next load.
    return !id.empty() && id.find_first_of("\t\r\n") == std::string::npos && id.size() <= 1024;
}

bool ParseGameStore(const std::string& text, GameStoreContents& contents, std::string& error)
{
    if (text.size() > kGameStoreMaxBytes)
    {
        error = "the file is too large";
        return false;
    }
    // Filled separately and moved out only at the end, so a failure halfway leaves the caller's
    // contents untouched.
    GameStoreContents parsed;
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size())
    {
        const size_t end = text.find('\n', start);
        // FormatGameStore ends every line with a line break, so text without a final one was not
        // written completely.
        if (end == std::string::npos)
        {
            error = "the last line is cut off";
            return false;
        }
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (lineNumber == 1)
        {
            if (line != kStoreHeader)
            {
                error = "unknown header";
                return false;
            }
            continue;
        }
        const std::vector<std::string> fields = SplitStoreLine(line);
        // Stays false for an unknown record letter or a wrong field count, which rejects the text
        // just as a bad value does.
        bool valid = false;
        if (fields[0] == "A" && fields.size() == 5)
        {
            GameAchievement achievement;
            int64_t hidden = 0;
            achievement.id = fields[1];
            valid = IsStorableGameId(achievement.id) && ParseStorePercent(fields[2], achievement.percentComplete) &&
                    ParseStoreInt(fields[3], hidden) && (hidden == 0 || hidden == 1) &&
                    ParseStoreInt(fields[4], achievement.lastReportedDate);
            achievement.hidden = hidden == 1;
            // Completion has no field of its own; it is derived from the percentage, so 99.5 loads
            // as not completed and 100 as completed.
            achievement.completed = achievement.percentComplete >= 100.0;
            if (valid)
                parsed.achievements.push_back(achievement);
        }
        else if (fields[0] == "S" && fields.size() == 5)
        {
            GameScore score;
            score.leaderboardId = fields[1];
            score.playerId = fields[2];
            valid = IsStorableGameId(score.leaderboardId) && IsStorableGameId(score.playerId) &&
                    ParseStoreInt(fields[3], score.value) && ParseStoreInt(fields[4], score.date);
            if (valid)
                parsed.scores.push_back(score);
        }
        if (!valid)
        {
            error = "line " + std::to_string(lineNumber) + " is malformed";
            return false;
        }
    }
    if (lineNumber == 0)
    {
        error = "the header is missing";
        return false;
    }
    contents = std::move(parsed);
    return true;
}

std::string FormatGameStore(const GameStoreContents& contents)
{
    std::string text = std::string(kStoreHeader) + "\n";
    char number[64];
    for (const GameAchievement& achievement : contents.achievements)
    {
        // Skipped without an error: one such line would make the parser reject every other record
        // too.
        if (!IsStorableGameId(achievement.id))
            continue;
        // Seventeen significant digits are enough for a double to read back as exactly the same
        // value.
        std::snprintf(number, sizeof(number), "%.17g", achievement.percentComplete);
        text += "A\t" + achievement.id + "\t" + number + "\t" + (achievement.hidden ? "1" : "0") + "\t" +
                std::to_string(achievement.lastReportedDate) + "\n";
    }
    for (const GameScore& score : contents.scores)
    {
        if (!IsStorableGameId(score.leaderboardId) || !IsStorableGameId(score.playerId))
            continue;
        text += "S\t" + score.leaderboardId + "\t" + score.playerId + "\t" + std::to_string(score.value) + "\t" +
                std::to_string(score.date) + "\n";
    }
    return text;
}

GameStoreContents LoadGameStore(const std::string& folder)
{
    GameStoreContents contents;
    if (folder.empty())
        return contents;
    const std::string path = StorePath(folder);
    if (!FileExists(path))
        return contents;
    std::string text;
    std::string error;
    const int64_t length = GetFileLength(path);
    // The length is checked before reading, so an oversized file is never brought into memory.
    if (length < 0 || static_cast<uint64_t>(length) > kGameStoreMaxBytes)
        error = "the file is too large";
    else if (!ReadTextFile(path, text))
        error = "the file cannot be read";
    // An error from the steps above skips parsing, so the log names the first cause.
    if (error.empty() && ParseGameStore(text, contents, error))
        return contents;
    // Kept aside rather than overwritten by the next save.
    ErrorString(("The game service's store " + path + " was set aside: " + error).c_str());
    const std::string aside = path + ".corrupt";
    // Makes room for the move; only the most recently rejected file is kept.
    DeleteFileOrDirectory(aside);
    MoveFileOrDirectory(path, aside);
    return GameStoreContents();
}

bool SaveGameStore(const std::string& folder, const GameStoreContents& contents)
{
    // No folder means nothing is to be kept, which counts as success.
    if (folder.empty())
        return true;
    if (!DirectoryExists(folder) && !CreateDirectoryRecursive(folder))
    {
        ErrorString(("The game service cannot create its folder " + folder).c_str());
        return false;
    }
    const std::string path = StorePath(folder);
    const std::string temporary = path + ".tmp";
    const std::string text = FormatGameStore(contents);
    ::unlink(temporary.c_str());
    // A failed write skips the move, so the previous store stays in place.
    if (!WriteBytesToNewFile(text.data(), text.size(), temporary) || !MoveFileOrDirectory(temporary, path))
    {
        ::unlink(temporary.c_str());
        ErrorString(("The game service cannot write " + path).c_str());
        return false;
    }
    return true;
}
} // namespace Services
