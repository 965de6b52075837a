/*
 * Checks, reads and writes the flat number lists behind the spawners' wave tables. A load first
 * passes the list to Fits, then reads it front to back with a shared position k that each read
 * moves on. A dump builds its text with the Append functions, and Store puts it into the save
 * table.
 */
#include "Game/Effects/Targets/SpawnTable.h"

#include "Game/Effects/Targets/TargetTexts.h"
#include "Game/SceneUtilities/Behaviours/ObjectValueFile.h"

#include "ScriptingApi/Core/Debug.h"

#include "Platform/Aotrun/StringConcat.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"

namespace Game::SpawnTable
{
using System::String;

// Walks the list by its own counts without building anything. The list must not be empty, as its
// first number is read at once. With fixedCount 2, the numbers 1, 0.5, 1, 2, 0, 3 fit: the list
// length 2 is at position 3, and its indices end at 6, the length.
bool Fits(const Ref<Array<float>>& numbers, int32_t fixedCount)
{
    const int32_t length = numbers->get_Length();
    const int32_t count = ToInt32(numbers[0]);
    bool fits = count >= 0;
    int32_t next = 1;
    for (int32_t i = 0; fits && i < count; ++i)
    {
        next += fixedCount;
        // The list length itself must still be inside the numbers before it is read.
        if (next >= length)
        {
            fits = false;
            break;
        }
        const int32_t listLength = ToInt32(numbers[next]);
        next += 1;
        // In 64 bits: a huge length must not wrap round into range.
        fits = listLength >= 0 && static_cast<int64_t>(next) + listLength <= length;
        next += fits ? listLength : 0;
    }
    if (!fits)
        KeltoEngine::Debug::LogError(String::New(TargetTexts::kBadTable) + count);
    return fits;
}

void AppendItem(const Ref<System::Text::StringBuilder>& text, float value)
{
    text->Append(value)->Append(String::New(TargetTexts::kItemSeparator).Get());
}

void AppendItem(const Ref<System::Text::StringBuilder>& text, int32_t value)
{
    text->Append(value)->Append(String::New(TargetTexts::kItemSeparator).Get());
}

void AppendGroupEnd(const Ref<System::Text::StringBuilder>& text, float value)
{
    text->Append(value)->Append(String::New(TargetTexts::kGroupSeparator).Get());
}

void AppendGroupEnd(const Ref<System::Text::StringBuilder>& text, int32_t value)
{
    text->Append(value)->Append(String::New(TargetTexts::kGroupSeparator).Get());
}

// Writes what ReadIndices reads back; an empty list gives a length of 0 and no indices.
void AppendIndices(const Ref<System::Text::StringBuilder>& text, const Ref<Array<int32_t>>& indices)
{
    AppendGroupEnd(text, indices->get_Length());
    for (int32_t i = 0; i < indices->get_Length(); ++i)
        AppendItem(text, indices[i]);
}

// Does no range check of its own, so Fits must have accepted the numbers. From k = 3 over 2, 0, 3
// it returns 0 and 3 and leaves k at 6.
Ref<Array<int32_t>> ReadIndices(const Ref<Array<float>>& numbers, int32_t& k)
{
    const int32_t length = ReadInteger(numbers, k);
    Ref<Array<int32_t>> indices = Array<int32_t>::New(length);
    for (int32_t j = 0; j < length; ++j)
        indices[j] = ReadInteger(numbers, k);
    return indices;
}

void Store(const Ref<System::Collections::Hashtable>& table, const Ref<System::Text::StringBuilder>& text)
{
    // Replaces a value already stored under this key.
    table->set_Item(String::New(ObjectValueFile::SaveMessage).Get(), text->ToString().Get());
}

void LogEntry(int32_t index, int32_t count)
{
    KeltoEngine::Debug::Log(String::New(TargetTexts::kLoadEntry) + index + String::New(TargetTexts::kLoadEntryOf) + count);
}
} // namespace Game::SpawnTable
