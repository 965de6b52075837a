#pragma once
// Game.KitJson: the plugin kit's JSON writer and reader. Serialize writes an
// object's public instance fields by name (bases' fields first), read
// through the runtime's field metadata: numbers, booleans, texts, arrays,
// lists and tables as JsonCodec writes them, plain objects nested the same
// way (engine objects and cycles past MaxDepth as null), other value types
// as their text. Deserialize is JsonCodec's reader: tables for objects.
// Thread: main thread only.

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class KitJson : public System::Object
{
    KELTO_MANAGED_CLASS(KitJson, System::Object)

    KELTO_CONSTANT(public, int32_t, MaxDepth, 32);

    // Null for null.
    KELTO_METHOD(public_static, Ref<System::String>, Serialize, (Ref<System::Object> value));
    KELTO_METHOD(public_static, Ref<System::Object>, Deserialize, (Ref<System::String> json));
    // The value Serialize writes for value: a table of the public fields of
    // a plain object, the value itself where the codec writes it directly.
    KELTO_METHOD(public_static, Ref<System::Object>, ToWritable, (Ref<System::Object> value, int32_t depth));
};
} // namespace Game
