#pragma once
// Game.SaveStore: the game's persistent values, one table from text keys to
// typed values (text, int, bool, float) kept in one versioned file in the
// save directory. Static members only; the class initialiser reads the
// current file (GetLoadFlag tells whether it did) and never raises.
//
// File: <directory>/gamesave<version><suffix>, version 12 now (1-11 are
// older saves FindOlderVersion finds), suffix ".debug.sav" in development
// builds and ".sav" in release builds, so neither reads the other's files.
// The directory is Application.persistentDataPath (platform 8), that path
// with one part replaced (platform 11), or dataPath + "/Saves" (others).
//
// Text: one line per entry, "key<F>value<F>tag" joined by <L>, where <L> is
// U+001E then a line feed and <F> U+001F then a tab. Escaping turns every
// U+001E into U+001E '_' and every U+001F into U+001F '_', so an escaped
// text never holds a separator and unescaping restores any text exactly.
// Tags: "str", "int", "bool" ("True"/"False"), "float" (round-trip text).
// Layouts: development builds write the text's UTF-8 byte count as a 7-bit
// varint (1-5 bytes, low group first) and the bytes; release builds write
// the count as an int32 and each byte as its own little-endian int32 word.
// The scrambled forms pass the text bytes through ByteScrambler (release
// layout only); the key is the setting "saveStore"/"scramblerKey".
//
// Writes go to "<file>.tmp", which is flushed to disk and renamed over the
// file, so a failed or interrupted save leaves the previous file whole; a
// failure is logged as an error. A file that is empty, cut short, announces
// a negative or oversized length or holds bytes that are not UTF-8 loads
// false with one logged error and the table unchanged. A line of fewer than
// three fields is skipped with a warning; one of more uses the first three
// (warned); an unknown tag or a value its tag cannot parse is logged and the
// key then holds no value (typed reads of it raise InvalidCastException).
//
// Saves write only once something changed (`dirty`, never cleared); Remove
// and Clear do not count as changes.
//
// Array texts: level 1 "1,-2,30", level 2 rows joined by "|", level 3
// blocks joined by "-" (so level-3 values are never negative). The empty
// text (or an empty row or block) reads as an empty array; a piece that is
// not a decimal integer raises FormatException.
//
// Thread: main thread only.

#include "Game/Toolkit/ByteScrambler.h"

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class SaveStore : public System::Object
{
    KELTO_MANAGED_CLASS(SaveStore, System::Object)

    using Ints = Array<int32_t>;
    using Ints2 = Array<Array<int32_t>>;
    using Ints3 = Array<Array<Array<int32_t>>>;

    KELTO_CONSTANT(public, int32_t, CurrentVersion, 12);

    // The file.
    KELTO_METHOD(public_static, Ref<System::String>, GetDirectory, ());
    KELTO_METHOD(public_static, bool, Load, ());
    KELTO_METHOD(public_static, bool, LoadFile, (Ref<System::String> path, bool parse));
    KELTO_METHOD(public_static, bool, LoadScrambled, ());
    KELTO_METHOD(public_static, bool, LoadFileScrambled, (Ref<System::String> path, bool parse));
    KELTO_METHOD(public_static, bool, GetLoadFlag, ());
    KELTO_METHOD(public_static, bool, FindOlderVersion, ());
    KELTO_METHOD(public_static, int32_t, LoadOlderVersion, ());
    KELTO_METHOD(public_static, Ref<System::String>, UseCurrentVersion, ());
    KELTO_METHOD(public_static, Ref<System::String>, UseFileName, (Ref<System::String> name));
    KELTO_METHOD(public_static, void, Save, ());
    KELTO_METHOD(public_static, void, SaveFile, (Ref<System::String> path, bool buildFromValues));
    KELTO_METHOD(public_static, void, SaveScrambled, ());
    KELTO_METHOD(public_static, void, SaveFileScrambled, (Ref<System::String> path, bool buildFromValues));
    KELTO_METHOD(public_static, void, DeleteFile, ());
    KELTO_METHOD(public_static, void, DeleteAllFiles, ());

    // Single values.
    KELTO_METHOD(public_static, bool, HasKey, (Ref<System::String> key));
    KELTO_METHOD(public_static, void, SetString, (Ref<System::String> key, Ref<System::String> value));
    KELTO_METHOD(public_static, void, SetInt, (Ref<System::String> key, int32_t value));
    KELTO_METHOD(public_static, void, SetFloat, (Ref<System::String> key, float value));
    KELTO_METHOD(public_static, void, SetBool, (Ref<System::String> key, bool value));
    KELTO_METHOD(public_static, Ref<System::String>, GetString, (Ref<System::String> key));
    KELTO_METHOD(public_static, Ref<System::String>, GetString, (Ref<System::String> key, Ref<System::String> defaultValue));
    KELTO_METHOD(public_static, int32_t, GetInt, (Ref<System::String> key));
    KELTO_METHOD(public_static, int32_t, GetInt, (Ref<System::String> key, int32_t defaultValue));
    KELTO_METHOD(public_static, float, GetFloat, (Ref<System::String> key));
    KELTO_METHOD(public_static, float, GetFloat, (Ref<System::String> key, float defaultValue));
    KELTO_METHOD(public_static, bool, GetBool, (Ref<System::String> key));
    KELTO_METHOD(public_static, bool, GetBool, (Ref<System::String> key, bool defaultValue));
    KELTO_METHOD(public_static, void, Remove, (Ref<System::String> key));
    KELTO_METHOD(public_static, void, Clear, ());

    // Array texts.
    KELTO_METHOD(public_static, Ref<System::String>, JoinInts, (Ref<Ints> values));
    KELTO_METHOD(public_static, Ref<System::String>, JoinInts2, (Ref<Ints2> rows));
    KELTO_METHOD(public_static, Ref<System::String>, JoinInts3, (Ref<Ints3> blocks));
    KELTO_METHOD(public_static, Ref<Ints>, SplitInts, (Ref<System::String> text));
    KELTO_METHOD(public_static, Ref<Ints2>, SplitInts2, (Ref<System::String> text));
    KELTO_METHOD(public_static, Ref<Ints3>, SplitInts3, (Ref<System::String> text));

    // Array growth: new arrays one longer; the argument is left as it was. A
    // null array raises ArgumentNullException, an index outside 0..length
    // IndexOutOfRangeException.
    KELTO_METHOD(public_static, Ref<Ints>, InsertAt, (Ref<Ints> values, int32_t index, int32_t value));
    KELTO_METHOD(public_static, Ref<Ints2>, InsertAt, (Ref<Ints2> rows, int32_t index, Ref<Ints> row));
    KELTO_METHOD(public_static, Ref<Ints3>, InsertAt, (Ref<Ints3> blocks, int32_t index, Ref<Ints2> block));
    KELTO_METHOD(public_static, Ref<Ints>, Append, (Ref<Ints> values, int32_t value));
    KELTO_METHOD(public_static, Ref<Ints2>, Append, (Ref<Ints2> rows, Ref<Ints> row));
    KELTO_METHOD(public_static, Ref<Ints3>, Append, (Ref<Ints3> blocks, Ref<Ints2> block));

    // Inner steps.
    KELTO_METHOD(internal_static, void, ParseText, ());
    KELTO_METHOD(internal_static, void, BuildText, ());
    KELTO_METHOD(internal_static, Ref<System::String>, Escape, (Ref<System::String> text));
    KELTO_METHOD(internal_static, Ref<System::String>, Unescape, (Ref<System::String> text));
    KELTO_METHOD(internal_static, Ref<System::Object>, ParseValue, (Ref<System::String> tag, Ref<System::String> text));
    KELTO_METHOD(internal_static, Ref<System::String>, GetPathPartToReplace, ());

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(internal, bool, isRelease);
        KELTO_FIELD(internal, Ref<System::Collections::Hashtable>, values);
        KELTO_FIELD(internal, bool, dirty);
        KELTO_FIELD(internal, Ref<System::String>, saveText);
        KELTO_FIELD(internal, Ref<System::String>, loadedText);
        KELTO_FIELD(internal, int32_t, foundVersion);
        KELTO_FIELD(internal, bool, loadedAtStart);
        KELTO_FIELD(internal, Ref<System::String>, fileNamePrefix);
        KELTO_FIELD(internal, Ref<System::String>, fileNameSuffix);
        KELTO_FIELD(internal, Ref<ByteScrambler>, scrambler);
        KELTO_FIELD(internal, bool, pathHasMarker);
        KELTO_FIELD(internal, Ref<System::String>, pathReplacement);
        KELTO_FIELD(internal, Ref<System::String>, pathPartWithMarker);
        KELTO_FIELD(internal, Ref<System::String>, pathPartWithoutMarker);
        KELTO_FIELD(internal, Ref<System::String>, cachedDirectory);
        KELTO_FIELD(internal, Ref<System::String>, filePath);
    };
    KELTO_STATICS(StaticFields)
    // Runs once before the first use; the tests run it again for a fresh start.
    static void cctor();

private:
    static Ref<System::String> PathOfVersion(int32_t version);
    static Ref<System::String> TextForm(Ref<System::Object> value);
    static bool ReadFile(Ref<System::String> path, bool parse, bool scrambled);
    static void WriteFile(Ref<System::String> path, bool buildFromValues, bool scrambled);
};
} // namespace Game
