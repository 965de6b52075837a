/*
 * Turns arrays into one joined text per preference key and back. Each Set method passes its
 * element's text form to StoreJoined; the Get methods split the text in LoadPieces, and those for
 * numbers and flags then convert each piece in LoadParsed. Overloads with a default go through
 * LoadOrDefault, which picks between loading and filling. Neither the element type nor the
 * separator is stored, so a key must be read with the same type and separator it was written with.
 */
#include "Game/Session/PreferenceArrays.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/PlayerPrefs.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Boolean.h"
#include "Platform/Aotrun/System/Int32.h"
#include "Platform/Aotrun/System/Single.h"

namespace Game
{
namespace
{
using KeltoEngine::Debug;
using KeltoEngine::PlayerPrefs;
using System::String;
using Texts = Array<String>;

// Only the first character of the header's text is used, so a longer separator text there would be
// cut to one character.
constexpr char16_t NumberSeparator() { return static_cast<char16_t>(PreferenceArrays::numberSeparator[0]); }
constexpr char16_t TextSeparator() { return static_cast<char16_t>(PreferenceArrays::textSeparator[0]); }

// Every failure becomes false: a caller storing a list never stops on it.
template<class Values, class Form>
bool StoreJoined(const Ref<String>& key, const Ref<Values>& values, char16_t separator, Form form)
{
    bool stored = false;
    TryCatch<System::Exception>(
        [&] {
            // Read inside the guarded block so that a null array, which raises here, also ends as
            // false.
            const int32_t count = values->Length();
            // Storing the empty join would not round-trip: it would load as one empty piece, not
            // as an empty array.
            if (count == 0)
                return;
            // Every element is converted before the preferences are touched, so a failure on the
            // way leaves the key's old value. The integers 1, -2, 3 become "1;-2;3".
            Ref<Texts> parts = Texts::New(count);
            for (int32_t i = 0; i < count; ++i)
                parts[i] = form(values[i]);
            PlayerPrefs::SetString(key, String::Join(String::FromUtf16(&separator, 1), parts));
            stored = true;
        },
        [](Ref<System::Exception> error) {
            if (Debug::get_isDebugBuild())
                Debug::Log(error);
        });
    return stored;
}

// Split keeps empty pieces, so "1;;3" gives three, the middle one empty. Text callers get it back
// as an empty text; the number and flag parsers raise on it.
Ref<Texts> LoadPieces(const Ref<String>& key, char16_t separator)
{
    if (!PlayerPrefs::HasKey(key))
        return Texts::New(0);
    return PlayerPrefs::GetString(key)->Split(separator);
}

template<class Values, class Parse>
Ref<Values> LoadParsed(const Ref<String>& key, Parse parse)
{
    Ref<Texts> pieces = LoadPieces(key, NumberSeparator());
    // Sized by the stored pieces, so an absent key, with no pieces, gives an empty array without a
    // call to parse.
    Ref<Values> values = Values::New(pieces->Length());
    for (int32_t i = 0; i < pieces->Length(); ++i)
        values[i] = parse(pieces[i]);
    return values;
}

// The load callback runs only when the key is present, and its array keeps the stored length
// whatever defaultSize says. Otherwise a default of 5 with size 3 gives 5, 5, 5; that array is
// returned but not written to the preferences.
template<class Values, class Element, class Load>
Ref<Values> LoadOrDefault(const Ref<String>& key, const Element& defaultValue, int32_t defaultSize, Load load)
{
    if (PlayerPrefs::HasKey(key))
        return load();
    Ref<Values> values = Values::New(defaultSize);
    for (int32_t i = 0; i < defaultSize; ++i)
        values[i] = defaultValue;
    return values;
}

Ref<String> IntForm(int32_t value) { return System::Int32::ToString(value); }
Ref<String> FloatForm(float value) { return System::Single::ToString(value); }
Ref<String> FlagForm(bool value) { return System::Boolean::ToString(value); }
// Null and empty texts share one stored form, so a null element comes back as an empty text.
Ref<String> TextForm(const Ref<String>& value) { return value ? value : ""_s; }
int32_t ParseInt(const Ref<String>& piece) { return System::Int32::Parse(piece.Get()); }
float ParseFloat(const Ref<String>& piece) { return System::Single::Parse(piece.Get()); }
bool ParseFlag(const Ref<String>& piece) { return System::Boolean::Parse(piece.Get()); }
} // namespace

bool PreferenceArrays::SetIntArray(Ref<String> key, Ref<Array<int32_t>> values)
{
    return StoreJoined(key, values, NumberSeparator(), IntForm);
}

Ref<Array<int32_t>> PreferenceArrays::GetIntArray(Ref<String> key)
{
    return LoadParsed<Array<int32_t>>(key, ParseInt);
}

Ref<Array<int32_t>> PreferenceArrays::GetIntArray(Ref<String> key, int32_t defaultValue, int32_t defaultSize)
{
    // The lambda calls the overload with the key alone, so this does not recurse.
    return LoadOrDefault<Array<int32_t>>(key, defaultValue, defaultSize, [&] { return GetIntArray(key); });
}

bool PreferenceArrays::SetFloatArray(Ref<String> key, Ref<Array<float>> values)
{
    return StoreJoined(key, values, NumberSeparator(), FloatForm);
}

Ref<Array<float>> PreferenceArrays::GetFloatArray(Ref<String> key)
{
    return LoadParsed<Array<float>>(key, ParseFloat);
}

Ref<Array<float>> PreferenceArrays::GetFloatArray(Ref<String> key, float defaultValue, int32_t defaultSize)
{
    return LoadOrDefault<Array<float>>(key, defaultValue, defaultSize, [&] { return GetFloatArray(key); });
}

bool PreferenceArrays::SetBoolArray(Ref<String> key, Ref<Array<bool>> values)
{
    return StoreJoined(key, values, NumberSeparator(), FlagForm);
}

Ref<Array<bool>> PreferenceArrays::GetBoolArray(Ref<String> key) { return LoadParsed<Array<bool>>(key, ParseFlag); }

Ref<Array<bool>> PreferenceArrays::GetBoolArray(Ref<String> key, bool defaultValue, int32_t defaultSize)
{
    return LoadOrDefault<Array<bool>>(key, defaultValue, defaultSize, [&] { return GetBoolArray(key); });
}

bool PreferenceArrays::SetVector3(Ref<String> key, KeltoEngine::Vector3 vector)
{
    // Fixed order x, y, z, which GetVector3 relies on: (1, 0.5, -2) is stored as "1;0.5;-2".
    Ref<Array<float>> components = Array<float>::New(3);
    components[0] = vector.x;
    components[1] = vector.y;
    components[2] = vector.z;
    return SetFloatArray(key, components);
}

KeltoEngine::Vector3 PreferenceArrays::GetVector3(Ref<String> key)
{
    Ref<Array<float>> components = GetFloatArray(key);
    // An absent key loads as an empty array and so ends here too; a caller cannot tell it from a
    // stored zero vector. A piece that does not parse has already raised above.
    if (components->Length() < 3)
        return KeltoEngine::Vector3::get_zero();
    return KeltoEngine::Vector3(components[0], components[1], components[2]);
}

bool PreferenceArrays::SetStringArray(Ref<String> key, Ref<Texts> values)
{
    return SetStringArray(key, TextSeparator(), values);
}

// The caller must pass this same separator when loading: "a" and "b" stored with ',' come back
// through the textSeparator overload as the single text "a,b".
bool PreferenceArrays::SetStringArray(Ref<String> key, char16_t separator, Ref<Texts> values)
{
    return StoreJoined(key, values, separator, TextForm);
}

Ref<Texts> PreferenceArrays::GetStringArray(Ref<String> key) { return LoadPieces(key, TextSeparator()); }

Ref<Texts> PreferenceArrays::GetStringArray(Ref<String> key, char16_t separator) { return LoadPieces(key, separator); }

Ref<Texts> PreferenceArrays::GetStringArray(Ref<String> key, char16_t separator, Ref<String> defaultValue,
                                            int32_t defaultSize)
{
    // Calls LoadPieces directly, as texts need no conversion; the separator applies only when the
    // key is present.
    return LoadOrDefault<Texts>(key, defaultValue, defaultSize, [&] { return LoadPieces(key, separator); });
}

Ref<Texts> PreferenceArrays::GetStringArray(Ref<String> key, Ref<String> defaultValue, int32_t defaultSize)
{
    return GetStringArray(key, TextSeparator(), defaultValue, defaultSize);
}
} // namespace Game

// A C# static class: abstract and sealed.
KELTO_REGISTER_CLASS(Game::PreferenceArrays, "Assembly-CSharp", "Game", "PreferenceArrays")
{
    c.Abstract().Sealed();
}
