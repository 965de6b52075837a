#pragma once
// Game.PreferenceArrays: arrays of numbers, flags and texts, and vectors,
// kept in the player preferences, one text per key: the elements' text forms
// joined by one separator character, nothing before the first or after the
// last, no escaping. Numbers, flags and vectors use numberSeparator; texts
// use textSeparator unless the caller gives a separator of its own. Both
// texts stay the same across versions: stored arrays are read back with
// them. Element forms: int32 in decimal; float in the invariant culture's
// general single-precision form (at most 7 significant digits, exponent form
// for very large and very small values); a flag "True" or "False"; a text as
// it is. A vector is the float array x, y, z.
//
// Stores answer true once the text is stored. An empty array stores nothing
// and answers false (the key keeps its value); so does a null array or a
// store the preferences refuse, logged in development builds. Stores never
// raise.
//
// Loads answer an empty array for an absent key, else one element per piece
// between separators, empty pieces included (the empty text is one empty
// piece). A number piece is the invariant culture's number: white space
// around, a sign; floats also "," groups, a "." fraction and an exponent; a
// flag piece is true or false in any letter case, white space around. A
// piece that does not convert raises FormatException (OverflowException
// outside the type's range), and no array comes back. A text containing its
// separator comes back as two texts. Loads with a default answer, for an
// absent key, a new array of the default size holding the default value (a
// negative size raises OverflowException); a present key loads as above.
//
// Thread: main thread only, as the preferences are.

#include "ScriptingApi/Math/Vector3.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class PreferenceArrays : public System::Object
{
    KELTO_MANAGED_CLASS(PreferenceArrays, System::Object)

    static constexpr const char* numberSeparator = ";";
    static constexpr const char* textSeparator = "|";

    KELTO_METHOD(public_static, bool, SetIntArray, (Ref<System::String> key, Ref<Array<int32_t>> values));
    KELTO_METHOD(public_static, Ref<Array<int32_t>>, GetIntArray, (Ref<System::String> key));
    KELTO_METHOD(public_static, Ref<Array<int32_t>>, GetIntArray,
                 (Ref<System::String> key, int32_t defaultValue, int32_t defaultSize));

    KELTO_METHOD(public_static, bool, SetFloatArray, (Ref<System::String> key, Ref<Array<float>> values));
    KELTO_METHOD(public_static, Ref<Array<float>>, GetFloatArray, (Ref<System::String> key));
    KELTO_METHOD(public_static, Ref<Array<float>>, GetFloatArray,
                 (Ref<System::String> key, float defaultValue, int32_t defaultSize));

    KELTO_METHOD(public_static, bool, SetBoolArray, (Ref<System::String> key, Ref<Array<bool>> values));
    KELTO_METHOD(public_static, Ref<Array<bool>>, GetBoolArray, (Ref<System::String> key));
    KELTO_METHOD(public_static, Ref<Array<bool>>, GetBoolArray,
                 (Ref<System::String> key, bool defaultValue, int32_t defaultSize));

    KELTO_METHOD(public_static, bool, SetVector3, (Ref<System::String> key, KeltoEngine::Vector3 vector));
    // The first three elements; the zero vector when the key holds fewer.
    KELTO_METHOD(public_static, KeltoEngine::Vector3, GetVector3, (Ref<System::String> key));

    // With textSeparator. A null element is stored as the empty text.
    KELTO_METHOD(public_static, bool, SetStringArray,
                 (Ref<System::String> key, Ref<Array<System::String>> values));
    KELTO_METHOD(public_static, bool, SetStringArray,
                 (Ref<System::String> key, char16_t separator, Ref<Array<System::String>> values));
    KELTO_METHOD(public_static, Ref<Array<System::String>>, GetStringArray, (Ref<System::String> key));
    KELTO_METHOD(public_static, Ref<Array<System::String>>, GetStringArray,
                 (Ref<System::String> key, char16_t separator));
    KELTO_METHOD(public_static, Ref<Array<System::String>>, GetStringArray,
                 (Ref<System::String> key, char16_t separator, Ref<System::String> defaultValue,
                  int32_t defaultSize));
    KELTO_METHOD(public_static, Ref<Array<System::String>>, GetStringArray,
                 (Ref<System::String> key, Ref<System::String> defaultValue, int32_t defaultSize));
};
} // namespace Game
