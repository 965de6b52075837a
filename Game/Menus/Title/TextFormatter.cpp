/*
 * Cuts a comma-separated list out of a text: the markers are built from the name, each is searched
 * from the start of the text, and two index checks guard the cut.
 */
#include "Game/Menus/Title/TextFormatter.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
namespace
{
constexpr const char kStartOpen[] = "<";
constexpr const char kEndOpen[] = "</";
constexpr const char kMarkerClose[] = ">";
constexpr const char16_t kSeparator = u',';
constexpr const char kDefaultListName[] = "list";
} // namespace

Ref<Array<System::String>> TextFormatter::ExtractDefaultList(Ref<System::String> text)
{
    return ExtractTaggedList(text, System::String::New(kDefaultListName));
}

Ref<Array<System::String>> TextFormatter::ExtractTaggedList(Ref<System::String> text, Ref<System::String> name)
{
    Ref<System::String> startMarker = System::String::New(kStartOpen) + name + System::String::New(kMarkerClose);
    Ref<System::String> endMarker = System::String::New(kEndOpen) + name + System::String::New(kMarkerClose);
    const int32_t a = text->IndexOf(startMarker, System::StringComparison::Ordinal);
    const int32_t b = text->IndexOf(endMarker, System::StringComparison::Ordinal);
    // A missing end marker gives b = -1, which a >= b catches too.
    if (a < 0 || a >= b)
        return nullptr;
    // For "<list>a,b</list>" a is 0, the start marker is 6 long and b is 9, so 3 characters from
    // index 6 are kept: "a,b".
    const int32_t from = a + startMarker->get_Length();
    // An end marker overlapping the start marker's own text.
    if (from > b)
        return nullptr;
    Ref<System::String> content = text->Substring(from, b - from)->Trim();
    return content->Split(kSeparator);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::TextFormatter, "Assembly-CSharp", "Game", "TextFormatter") {}
