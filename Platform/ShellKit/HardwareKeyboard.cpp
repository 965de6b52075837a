/*
 * Records which keys are held in one process-wide set of names and tells a single handler about
 * changes. SetPressed is where the set changes; ReleaseAll goes through it too, so releases reach
 * the handler the same way.
 */
#include "Platform/ShellKit/HardwareKeyboard.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace ShellKit
{
namespace
{
// Keys named by more than their character.
constexpr std::string_view kNamedKeys[] = {
    "backspace", "tab",       "return",    "escape",     "space",     "delete",    "insert",    "home",
    "end",       "page up",   "page down", "up",         "down",      "left",      "right",     "left shift",
    "right shift", "left ctrl", "right ctrl", "left alt", "right alt", "left cmd",  "right cmd", "caps lock",
    "pause",     "menu",      "f1",        "f2",         "f3",        "f4",        "f5",        "f6",
    "f7",        "f8",        "f9",        "f10",       "f11",       "f12",
};

// The keys of the main block are their unshifted character.
bool IsCharacterKey(const std::string& name)
{
    constexpr std::string_view kPunctuation = "`-=[]\\;',./";
    // Names of any other length become '\0' and fail each test below, so "f1" is left to
    // kNamedKeys. Upper-case letters fail as well.
    const char c = name.size() == 1 ? name[0] : '\0';
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c != '\0' && kPunctuation.find(c) != std::string_view::npos);
}

std::set<std::string>& Pressed()
{
    static std::set<std::string> s_Pressed;
    return s_Pressed;
}
} // namespace

std::function<void(const std::string&, bool)> HardwareKeyboard::keyChangedHandler;

bool HardwareKeyboard::IsKeyName(const std::string& name)
{
    return IsCharacterKey(name) || std::find(std::begin(kNamedKeys), std::end(kNamedKeys), name) != std::end(kNamedKeys);
}

void HardwareKeyboard::SetPressed(const std::string& name, bool pressed)
{
    if (!IsKeyName(name))
        return;
    // insert and erase report whether the set changed, so a second press of a held key, or a
    // release of one not held, stays silent.
    const bool changed = pressed ? Pressed().insert(name).second : Pressed().erase(name) > 0;
    // The set is already updated here, so IsPressed gives the new state inside the handler.
    if (changed && keyChangedHandler)
        keyChangedHandler(name, pressed);
}

bool HardwareKeyboard::IsPressed(const std::string& name) { return Pressed().count(name) > 0; }

void HardwareKeyboard::ReleaseAll()
{
    // A copy: the handler may press keys.
    const std::set<std::string> pressed = Pressed();
    // The names must come from the copy also because SetPressed erases the set's own string before
    // passing name to the handler. A key the handler has already released is not reported twice.
    for (const std::string& name : pressed)
        SetPressed(name, false);
}
} // namespace ShellKit
