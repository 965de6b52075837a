#pragma once
// Game.PublicKeyReader: splits a public key, given as base64 text of its DER
// encoding, into its two integers: for an RSA key in the standard
// public-key-info structure, the modulus and the public exponent, each as
// the big-endian content bytes of its integer (a leading zero kept). The
// DER reader is the class library's, found by name. Bad base64 raises
// FormatException, a truncated or too small structure raises too; the
// outputs are set only when both parts were read.
// Thread: main thread only.

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class PublicKeyReader : public System::Object
{
    KELTO_MANAGED_CLASS(PublicKeyReader, System::Object)

    static constexpr const char* DerNodeTypeName = "System.Security.DerNode";
    static constexpr const char* FirstPassAssembly = "Assembly-CSharp-firstpass";
    static constexpr const char* ValueMethodName = "GetValue";
    static constexpr const char* ItemMethodName = "GetItem";

    // Output parameters, as C#'s out: called directly, not by name.
    static void ReadKeyParts(Ref<System::String> text, Ref<Array<uint8_t>>& first, Ref<Array<uint8_t>>& second);
};
} // namespace Game
