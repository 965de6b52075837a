#pragma once
// Game.EncodedBlob and Game.JsonRecord: plain data objects with
// conversions. EncodedBlob decodes its base64 text (null text: null; bad
// text: FormatException). ToTable runs the object through the plugin kit's
// JSON writer and back through its reader, giving a table of field name to
// value. Thread: main thread only.

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class EncodedBlob : public System::Object
{
    KELTO_MANAGED_CLASS(EncodedBlob, System::Object)

    // Base64 text, or null.
    KELTO_FIELD(public, Ref<System::String>, encodedText);
    // Carried along; no operation reads it.
    KELTO_FIELD(public, Ref<System::String>, label);

    KELTO_METHOD(public, bool, HasText, ());
    KELTO_METHOD(public, Ref<Array<uint8_t>>, Decode, ());
    KELTO_METHOD(public, Ref<System::Object>, ToTable, ());
};

class JsonRecord : public System::Object
{
    KELTO_MANAGED_CLASS(JsonRecord, System::Object)

    KELTO_FIELD(public, Ref<System::String>, name);
    KELTO_FIELD(public, int32_t, count);
    KELTO_FIELD(public, float, weight);

    KELTO_METHOD(public, Ref<System::Object>, ToTable, ());
};
} // namespace Game
