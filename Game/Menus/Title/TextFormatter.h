#pragma once
// Game.TextFormatter: reads a list out of a marked-up text. The list is
// what lies between the first "<name>" and the first "</name>", trimmed of
// white space at both ends and split at every "," (empty parts kept, parts
// not trimmed). Nothing else of a markup language is understood: no
// attributes, nesting or escapes.

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class TextFormatter : public System::Object
{
    KELTO_MANAGED_CLASS(TextFormatter, System::Object)

public:
    // ExtractTaggedList(text, "list").
    KELTO_METHOD(public_virtual, Ref<Array<System::String>>, ExtractDefaultList, (Ref<System::String> text));
    // Null when either marker is missing or the first end marker comes
    // before the first start marker; markers with nothing between them give
    // one empty string. Neither argument may be null.
    KELTO_METHOD(public_virtual, Ref<Array<System::String>>, ExtractTaggedList,
                 (Ref<System::String> text, Ref<System::String> name));
};
} // namespace Game
