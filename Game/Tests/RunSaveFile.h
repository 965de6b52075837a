#pragma once
// A save file for a run of the test player, written the way the game's save
// store writes it, so a run can start from a given progress. Both layouts
// are produced (development: a 7-bit varint length then the bytes, in
// ".debug.sav"; release: an int32 length then each byte as an int32 word, in
// ".sav"): the player reads only the one its build kind names.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace GameFrameTest
{
struct SavedValue
{
    std::string key, text, tag; // tag: "str", "int", "bool"
};

// The home files (path in the home, bytes) that hold values as the save.
inline std::vector<std::pair<std::string, std::string>> SaveFilesOf(const std::vector<SavedValue>& values)
{
    std::string text;
    for (const SavedValue& value : values)
    {
        if (!text.empty())
            text += "\x1E\n";
        text += value.key + "\x1F\t" + value.text + "\x1F\t" + value.tag;
    }
    std::string development;
    for (uint32_t rest = uint32_t(text.size());; rest >>= 7)
    {
        if (rest < 0x80)
        {
            development += char(rest);
            break;
        }
        development += char((rest & 0x7F) | 0x80);
    }
    development += text;
    const auto word = [](std::string& out, uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            out += char((value >> shift) & 0xFF);
    };
    std::string release;
    word(release, uint32_t(text.size()));
    for (unsigned char byte : text)
        word(release, byte);
    return {{"Documents/gamesave12.debug.sav", development}, {"Documents/gamesave12.sav", release}};
}
} // namespace GameFrameTest
