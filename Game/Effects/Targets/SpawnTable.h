#pragma once
// The spawn tables' number lists, shared by the interval and launch
// spawners: the check a list passes before it replaces a table, its reading
// , and the text a table dumps to
// (each number followed by a comma, floats in their general format).
// Main thread only.

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"
#include "Platform/Aotrun/System/Text/StringBuilder.h"

namespace Game::SpawnTable
{
using namespace Aotrun;

// The number at k as a count or index (truncated toward zero); k moves on.
inline int32_t ReadInteger(const Ref<Array<float>>& numbers, int32_t& k) { return ToInt32(numbers[k++]); }

// Whether numbers hold a whole table: an entry count of 0 or more, then per
// entry fixedCount numbers, a list length of 0 or more and that many
// indices. Numbers beyond the last entry are ignored. A list that does not
// fit is logged (in every build) with its count.
bool Fits(const Ref<Array<float>>& numbers, int32_t fixedCount);

// The number and the item separator.
void AppendItem(const Ref<System::Text::StringBuilder>& text, float value);
void AppendItem(const Ref<System::Text::StringBuilder>& text, int32_t value);
// The number and the group separator.
void AppendGroupEnd(const Ref<System::Text::StringBuilder>& text, float value);
void AppendGroupEnd(const Ref<System::Text::StringBuilder>& text, int32_t value);
// An entry's list: its length and the group separator, then the indices,
// each followed by the item separator.
void AppendIndices(const Ref<System::Text::StringBuilder>& text, const Ref<Array<int32_t>>& indices);
// The list at k: its length, then that many indices; k moves on.
Ref<Array<int32_t>> ReadIndices(const Ref<Array<float>>& numbers, int32_t& k);
// Stores text under the value file's save key.
void Store(const Ref<System::Collections::Hashtable>& table, const Ref<System::Text::StringBuilder>& text);
// Logs the per-entry load line (in every build).
void LogEntry(int32_t index, int32_t count);
} // namespace Game::SpawnTable
