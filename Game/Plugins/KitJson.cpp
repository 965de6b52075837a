/*
 * Turns managed objects into JSON text and back. Serialize has ToWritable rebuild an object as
 * nested Hashtables of its public fields, which JsonCodec then encodes. Deserialize goes straight
 * to the codec, with no step that rebuilds the original classes.
 */
#include "Game/Plugins/KitJson.h"

#include "Game/DataIO/JsonCodec.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/RtTypes.h"
#include "Platform/Aotrun/System/Collections/ArrayList.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"

#include <vector>

namespace Game
{
namespace
{
// Kinds whose field slot holds an object pointer. A generic instance may also be a struct, so
// ToWritable checks the value-type bit as well.
bool IsReferenceKind(uint8_t kind)
{
    return kind == kRtTypeString || kind == kRtTypeClass || kind == kRtTypeObject || kind == kRtTypeSzArray ||
           kind == kRtTypeArray || (kind == kRtTypeGenericInst);
}

// The codec writes these as they are.
bool CodecWritesDirectly(System::Object* value)
{
    RtClass* klass = value->GetRtClass();
    return (klass->bits & (kRtClassPrimitive | kRtClassEnum | kRtClassArray)) != 0 || Is<System::String>(value) ||
           Is<System::Collections::Hashtable>(value) || Is<System::Collections::ArrayList>(value) ||
           klass->genericDefinition != nullptr;
}
} // namespace

Ref<System::Object> KitJson::ToWritable(Ref<System::Object> value, int32_t depth)
{
    // Containers pass through whole; their elements are not converted here.
    if (!value || CodecWritesDirectly(value.Get()))
        return value;
    RtClass* klass = value->GetRtClass();
    if (klass->bits & kRtClassEngineObject)
        return nullptr;
    // Primitives and enums have already returned above, so this takes other structs.
    if (klass->bits & kRtClassValueType)
        return value->ToString();
    // Ends reference cycles: an object that refers to itself comes out as MaxDepth nested tables,
    // the innermost holding null.
    if (depth >= MaxDepth)
        return nullptr;
    // Base class first, so a derived field replaces a base field of the same name in the table.
    std::vector<RtClass*> chain;
    for (RtClass* c = klass; c != nullptr; c = c->parent)
        chain.insert(chain.begin(), c);
    Ref<System::Collections::Hashtable> table = New<System::Collections::Hashtable>();
    for (RtClass* c : chain)
        for (RtField* field : c->fields)
        {
            if ((field->flags & kRtFieldAccessMask) != kRtFieldPublic ||
                (field->flags & (kRtFieldStatic | kRtFieldLiteral)) != 0)
                continue;
            char* address = reinterpret_cast<char*>(value.Get()) + field->offset;
            Ref<System::Object> fieldValue;
            // A reference slot is read as a pointer; a value field holds the data itself and must
            // be boxed to become an object.
            if (IsReferenceKind(field->type->kind) && !(field->type->klass && (field->type->klass->bits & kRtClassValueType)))
                fieldValue = *reinterpret_cast<System::Object**>(address);
            else
                fieldValue = aotrun_value_box(field->type->klass, address);
            table->set_Item(System::String::New(field->name).Get(), ToWritable(fieldValue, depth + 1).Get());
        }
    return table;
}

Ref<System::String> KitJson::Serialize(Ref<System::Object> value)
{
    // A null argument gives a null string, while a null field inside an object keeps its table
    // entry.
    if (!value)
        return nullptr;
    return JsonCodec::Encode(ToWritable(value, 0));
}

Ref<System::Object> KitJson::Deserialize(Ref<System::String> json) { return JsonCodec::Decode(json); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::KitJson, "Assembly-CSharp-firstpass", "Game", "KitJson") {}
