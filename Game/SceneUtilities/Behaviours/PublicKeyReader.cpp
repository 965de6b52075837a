/*
 * Peels a key in two layers through a DER node class reached by reflection: the outer structure
 * yields a bit string, whose content is itself DER and yields the two integers. FindNodeType looks
 * the class up on each call and hands back its constructor and two methods, which ReadKeyParts
 * uses for both layers.
 */
#include "Game/SceneUtilities/Behaviours/PublicKeyReader.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Convert.h"
#include "Platform/Aotrun/System/Reflection/MethodBase.h"
#include "Platform/Aotrun/Type.h"

namespace Game
{
namespace
{
using Bytes = Array<uint8_t>;
using Objects = Array<System::Object>;
using System::Reflection::ConstructorInfo;
using System::Reflection::MethodInfo;

// Wraps the reflected members in typed calls; usable only when all three are set, which
// FindNodeType checks before it returns one.
struct NodeType
{
    Ref<ConstructorInfo> make;
    Ref<MethodInfo> value;
    Ref<MethodInfo> item;

    Ref<System::Object> Node(const Ref<Bytes>& bytes) const
    {
        return make->Invoke(Objects::New({Ref<System::Object>(bytes)}));
    }
    Ref<Bytes> Value(const Ref<System::Object>& node) const
    {
        return Cast<Bytes>(value->Invoke(node, Objects::New(0)));
    }
    Ref<System::Object> Item(const Ref<System::Object>& node, int32_t index) const
    {
        return item->Invoke(node, Objects::New({BoxValue(index)}));
    }
};

NodeType FindNodeType()
{
    const Ref<System::String> name = System::String::New(PublicKeyReader::DerNodeTypeName);
    // The name with its assembly is tried first; the bare name is the fallback when that gives
    // null.
    Ref<System::Type> type =
        System::Type::GetType(name + ", "_s + System::String::New(PublicKeyReader::FirstPassAssembly));
    if (!type)
        type = System::Type::GetType(name);
    if (!type)
        Raise<System::InvalidOperationException>("The DER node type is not found.");
    NodeType found;
    found.make = type->GetConstructor(Array<System::Type>::New({TypeObjectOf<Bytes>()}));
    found.value = type->GetMethod(System::String::New(PublicKeyReader::ValueMethodName));
    found.item = type->GetMethod(System::String::New(PublicKeyReader::ItemMethodName));
    if (!found.make || !found.value || !found.item)
        Raise<System::MissingMethodException>("The DER node type lacks its constructor or methods.");
    return found;
}
} // namespace

void PublicKeyReader::ReadKeyParts(Ref<System::String> text, Ref<Bytes>& first, Ref<Bytes>& second)
{
    Ref<Bytes> der = System::Convert::FromBase64String(text);
    const NodeType node = FindNodeType();
    // In the public-key-info structure item 0 is the algorithm and item 1 the bit string that
    // holds the key.
    Ref<Bytes> bits = node.Value(node.Item(node.Node(der), 1));
    if (bits->get_Length() < 1)
        Raise<System::FormatException>("The key's bit string is empty.");
    // Without the bit string's count of unused bits.
    Ref<Bytes> innerBytes = Bytes::New(bits->get_Length() - 1);
    // Starts at 1 to skip that count byte: 141 bytes of content leave 140, which begin with the
    // inner structure's own tag.
    for (int32_t i = 1; i < bits->get_Length(); ++i)
        innerBytes[i - 1] = bits[i];
    Ref<System::Object> inner = node.Node(innerBytes);
    Ref<Bytes> modulus = node.Value(node.Item(inner, 0));
    Ref<Bytes> exponent = node.Value(node.Item(inner, 1));
    first = modulus;
    second = exponent;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::PublicKeyReader, "Assembly-CSharp", "Game", "PublicKeyReader") {}
