/*
 * Looks up label texts by language and id in one flat array. The class constructor fills that
 * array and selects language 0. SetLanguage changes the stored index, which Get passes on to
 * GetText, where both indices are checked.
 */
#include "Game/DataIO/StringTable.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using System::String;
namespace
{
// Language 0, then language 1 (which language 2 repeats).
const char* const kTexts[2][StringTable::TextCount] = {
    {"Stage ", "Mode ", "Chapter ", "Score: ", "Time: ", "Best: ", "Clear!"},
    {"Fase ", "Modo ", "Cap\xC3\xADtulo ", "Puntos: ", "Tiempo: ", "R\xC3\xA9" "cord: ", "\xC2\xA1Superado!"},
};
} // namespace

void StringTable::cctor()
{
    Statics().languageIndex = 0;
    auto texts = Array<String>::New(LanguageCount * TextCount);
    for (int32_t language = 0; language < LanguageCount; ++language)
        for (int32_t id = 0; id < TextCount; ++id)
            texts[language * TextCount + id] = String::New(kTexts[language == 0 ? 0 : 1][id]);
    Statics().texts = texts;
}

void StringTable::SetLanguage(int32_t language) { Statics().languageIndex = language; }

Ref<String> StringTable::Get(int32_t id) { return GetText(Statics().languageIndex, id); }

// Checking the combined index alone would not do: language 0 with id 7 also gives 7, which is the
// first text of language 1.
Ref<String> StringTable::GetText(int32_t language, int32_t id)
{
    // Each index checked on its own, as the two-dimensional array does.
    if (language < 0 || language >= LanguageCount || id < 0 || id >= TextCount)
        RaiseIndexOutOfRange();
    return Statics().texts[language * TextCount + id];
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::StringTable, "Assembly-CSharp", "Game", "StringTable") {}
