/*
 * Offers base64 decoding and a JSON round trip on plain data objects, leaving their fields
 * unchanged.
 */
#include "Game/SceneUtilities/Behaviours/EncodedData.h"

#include "Game/Plugins/KitJson.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Convert.h"

namespace Game
{
// Only null counts as missing; an empty string still gives true.
bool EncodedBlob::HasText() { return encodedText != nullptr; }

Ref<Array<uint8_t>> EncodedBlob::Decode()
{
    // FromBase64String raises on null, so absent text is answered here.
    if (!encodedText)
        return nullptr;
    return System::Convert::FromBase64String(encodedText);
}

// The result is built from text, so later field changes do not reach it.
Ref<System::Object> EncodedBlob::ToTable() { return KitJson::Deserialize(KitJson::Serialize(this)); }

Ref<System::Object> JsonRecord::ToTable() { return KitJson::Deserialize(KitJson::Serialize(this)); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::EncodedBlob, "Assembly-CSharp", "Game", "EncodedBlob") {}
KELTO_REGISTER_CLASS(Game::JsonRecord, "Assembly-CSharp", "Game", "JsonRecord") {}
