#pragma once
// Game.StringTable: seven label texts in three languages, apart from the
// game's data tables; the stage and mode selection screens read their
// stage caption (id 0) and best-score caption (id 5) from it. Language 2
// holds language 1's texts. Nothing in the game changes the language, so
// language 0's texts are the ones shown.
//
// A language outside 0-2 or an id outside 0-6 raises
// IndexOutOfRangeException at the look-up (SetLanguage stores any number).
//
// Thread: main thread only.

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class StringTable : public System::Object
{
    KELTO_MANAGED_CLASS(StringTable, System::Object)

    KELTO_CONSTANT(public, int32_t, LanguageCount, 3);
    KELTO_CONSTANT(public, int32_t, TextCount, 7);

    KELTO_METHOD(public_static, void, SetLanguage, (int32_t language));
    KELTO_METHOD(public_static, Ref<System::String>, Get, (int32_t id));
    KELTO_METHOD(public_static, Ref<System::String>, GetText, (int32_t language, int32_t id));

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(internal, int32_t, languageIndex);
        // Row-major: language * TextCount + id.
        KELTO_FIELD(internal, Ref<Array<System::String>>, texts);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();
};
} // namespace Game
