#pragma once
// A save file for a run of the test player, written the way the game's save
// store writes it, so a run can start from a given progress, and read back. Both layouts
// are produced (development: a 7-bit varint length then the bytes, in
// ".debug.sav"; release: an int32 length then each byte as an int32 word, in
// ".sav"): the player reads only the one its build kind names.

#include <algorithm>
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

// The text of a save file in the release layout (an int32 length, then
// each byte as an int32 word); empty when the bytes are not one.
inline std::string ReleaseSaveText(const std::string& bytes)
{
    const auto word = [&](size_t at) {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t(uint8_t(bytes[at + size_t(i)])) << (8 * i);
        return value;
    };
    if (bytes.size() < 4 || bytes.size() != 4 + size_t(word(0)) * 4)
        return "";
    std::string text;
    for (size_t at = 4; at < bytes.size(); at += 4)
        text += char(word(at));
    return text;
}

// The values of a save's text ("key\x1F\tvalue\x1F\ttag" records separated
// by "\x1E\n"), in its order; empty when a record is not one.
inline std::vector<SavedValue> SavedValuesOfText(const std::string& text)
{
    std::vector<SavedValue> values;
    for (size_t at = 0; at < text.size();)
    {
        const size_t end = std::min(text.find("\x1E\n", at), text.size());
        const std::string record = text.substr(at, end - at);
        const size_t first = record.find("\x1F\t");
        const size_t second = first == std::string::npos ? first : record.find("\x1F\t", first + 2);
        if (second == std::string::npos)
            return {};
        values.push_back({record.substr(0, first), record.substr(first + 2, second - first - 2), record.substr(second + 2)});
        at = end + 2;
    }
    return values;
}

// The values of a save file in the release layout.
inline std::vector<SavedValue> SavedValuesOf(const std::string& release)
{
    return SavedValuesOfText(ReleaseSaveText(release));
}
} // namespace GameFrameTest
