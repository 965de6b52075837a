#pragma once
// Tag IDs: every tag name and tag value of subshaders and passes ("QUEUE",
// "Transparent", "LIGHTMODE", ...) is turned into a 32-bit ID by one global
// table. A string seen for the first time gets the table's current size
// (0, 1, 2, ... in order of first use); strings compare exactly
// (case-sensitive). IDs stay stable until ClearShaderTags (shader runtime
// clean-up).
//
// Main thread only.

#include <map>

namespace Shadewright
{
// A subshader's or pass's tags: name ID -> value ID.
using TagMap = std::map<int, int>;
} // namespace Shadewright

// The ID of text (a null text is read as "").
int GetTagID(const char* text);
// The text of an ID; "<unknown tag>" for an ID never handed out.
const char* GetTagName(int id);
// Forgets every tag; IDs start again at 0.
void ClearShaderTags();

// The value ID of tag name in tags, or -1.
int FindTag(const Shadewright::TagMap& tags, int name);
