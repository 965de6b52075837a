/*
 * Translates between key codes and key names through one process-wide table object, built on first
 * use. The builder writes each name into the row of its code, taking names from the literal list,
 * the numbered runs and the joystick loop, then gathers the codes of the non-empty rows and sorts
 * them by name. Code to name is therefore an array index, and name to code a binary search that
 * reads its strings from the same rows.
 */
#include "Runtime/Managers/KeyNames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// "joystick 11 button 19" is the longest name (21 characters); the room for
// two full-width numbers keeps the formatting provably untruncated.
constexpr size_t kKeyNameCapacity = 40;

struct KeyName
{
    int16_t code;
    const char* name;
};

// The names that follow no numbering rule; the runs (digits, letters, "world N",
// keypad, function keys, mouse and joystick buttons) are generated.
constexpr KeyName kSingleKeyNames[] = {
    {8, "backspace"},      {9, "tab"},          {12, "clear"},        {13, "return"},
    {19, "pause"},         {27, "escape"},      {32, "space"},        {33, "!"},
    {34, "\""},            {35, "#"},           {36, "$"},            {38, "&"},
    {39, "'"},             {40, "("},           {41, ")"},            {42, "*"},
    {43, "+"},             {44, ","},           {45, "-"},            {46, "."},
    {47, "/"},             {58, ":"},           {59, ";"},            {60, "<"},
    {61, "="},             {62, ">"},           {63, "?"},            {64, "@"},
    {91, "["},             {92, "\\"},          {93, "]"},            {94, "^"},
    {95, "_"},             {96, "`"},           {127, "delete"},      {266, "[.]"},
    {267, "[/]"},          {268, "[*]"},        {269, "[-]"},         {270, "[+]"},
    {271, "enter"},        {272, "equals"},     {273, "up"},          {274, "down"},
    {275, "right"},        {276, "left"},       {277, "insert"},      {278, "home"},
    {279, "end"},          {280, "page up"},    {281, "page down"},   {300, "numlock"},
    {301, "caps lock"},    {302, "scroll lock"}, {303, "right shift"}, {304, "left shift"},
    {305, "right ctrl"},   {306, "left ctrl"},  {307, "right alt"},   {308, "left alt"},
    {309, "right cmd"},    {310, "left cmd"},   {311, "left super"},  {312, "right super"},
    {313, "alt gr"},       {314, "compose"},    {315, "help"},        {316, "print screen"},
    {317, "sys req"},      {318, "break"},      {319, "menu"},        {320, "power"},
    {321, "euro"},         {322, "undo"},
};

// A run of names "<prefix>N<suffix>" for N = 0..count-1 at codes first + N.
struct KeyNameRun
{
    // The function keys, for example, have first 282, count 15 and numberBase 1, which gives "f1"
    // at code 282 up to "f15" at 296.
    int16_t first;
    int16_t count;
    int16_t numberBase; // the N of the first code
    const char* format;
};
constexpr KeyNameRun kKeyNameRuns[] = {
    {160, 96, 0, "world %d"},
    {256, 10, 0, "[%d]"},
    {282, 15, 1, "f%d"},
    {323, 7, 0, "mouse %d"},
};

struct KeyNameTables
{
    // Indexed by code. The zero fill makes a code without a name read as "" and terminates the
    // one-letter names, for which only the first character is written.
    char names[kKeyCodeCount][kKeyNameCapacity] = {};
    // The named codes in ascending byte order of their names.
    int16_t codesByName[kNamedKeyCodeCount] = {};
    // Only this many leading entries of codesByName are valid; searches must end there.
    int32_t namedCount = 0;
};

// format must contain exactly one %d, because number is the only argument passed on.
void SetName(KeyNameTables& tables, int32_t code, const char* format, int number)
{
    std::snprintf(tables.names[code], kKeyNameCapacity, format, number);
}

KeyNameTables MakeKeyNameTables()
{
    KeyNameTables tables;
    for (const KeyName& key : kSingleKeyNames)
        std::snprintf(tables.names[key.code], kKeyNameCapacity, "%s", key.name);
    for (int digit = 0; digit < 10; ++digit)
        SetName(tables, '0' + digit, "%d", digit);
    for (char letter = 'a'; letter <= 'z'; ++letter)
        tables.names[static_cast<int>(letter)][0] = letter;
    for (const KeyNameRun& run : kKeyNameRuns)
    {
        for (int i = 0; i < run.count; ++i)
            SetName(tables, run.first + i, run.format, run.numberBase + i);
    }
    for (int joystick = 0; joystick < kJoystickButtonRowCount; ++joystick)
    {
        for (int button = 0; button < kJoystickButtonCount; ++button)
        {
            // Joystick 1 button 3 lands at 330 + 20 * 1 + 3 = 353; joystick 11 button 19 takes
            // 569, the last row.
            char* name = tables.names[kFirstJoystickButtonKeyCode + kJoystickButtonCount * joystick + button];
            if (joystick == 0)
                std::snprintf(name, kKeyNameCapacity, "joystick button %d", button);
            else
                std::snprintf(name, kKeyNameCapacity, "joystick %d button %d", joystick, button);
        }
    }

    for (int32_t code = 0; code < kKeyCodeCount; ++code)
    {
        // Empty rows, code 0 among them, stay out of the index. The count test keeps writes inside
        // codesByName: if names are added without raising kNamedKeyCodeCount, the highest codes
        // can no longer be found by name.
        if (tables.names[code][0] != '\0' && tables.namedCount < kNamedKeyCodeCount)
            tables.codesByName[tables.namedCount++] = static_cast<int16_t>(code);
    }
    // No two codes share a name.
    std::sort(tables.codesByName, tables.codesByName + tables.namedCount,
              [&](int16_t a, int16_t b) { return std::strcmp(tables.names[a], tables.names[b]) < 0; });
    return tables;
}

const KeyNameTables& GetKeyNameTables()
{
    // The language runs this initialiser once even if several threads arrive together; the others
    // wait for it.
    static const KeyNameTables s_Tables = MakeKeyNameTables();
    return s_Tables;
}
} // namespace

void BuildKeyNameTables() { GetKeyNameTables(); }

int32_t StringToKeyCode(std::string_view name)
{
    const KeyNameTables& tables = GetKeyNameTables();
    const int16_t* end = tables.codesByName + tables.namedCount;
    // The search is valid because string_view and strcmp both compare characters as unsigned
    // bytes, so it follows the order the table was sorted in.
    const int16_t* found = std::lower_bound(tables.codesByName, end, name, [&](int16_t code, std::string_view key) {
        return tables.names[code] < key;
    });
    // lower_bound yields the first name not less than the key, so equality must still be tested:
    // "f16" stops at "f2" and returns 0.
    return found != end && name == tables.names[*found] ? *found : 0;
}

const char* KeyCodeToKeyName(int32_t code)
{
    if (code < 0 || code >= kKeyCodeCount)
        return "";
    return GetKeyNameTables().names[code];
}
