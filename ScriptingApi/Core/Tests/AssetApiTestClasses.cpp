/*
 * Implements the Inventory script class's messages and enters the test classes into the
 * "Assembly-CSharp" image. Awake and OnEnable append to one process-wide log, which tests read and
 * empty through the reference MessageLog() returns. RegisterAssetApiTestImage() hands over a
 * callback that calls GetClass() on six classes, and the registrations at the end tie the C++
 * types to their script names.
 */
#include "ScriptingApi/Core/Tests/AssetApiTestClasses.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"

#include <mutex>

namespace AssetApiTest
{
std::vector<std::string>& MessageLog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

void Inventory::ctor() { gold = 10; }

// A null owner gives "Awake " with nothing after the space.
void Inventory::Awake() { MessageLog().push_back("Awake " + (owner ? owner->ToUtf8() : std::string())); }

void Inventory::OnEnable() { MessageLog().push_back("OnEnable " + (owner ? owner->ToUtf8() : std::string())); }

void RegisterAssetApiTestImage()
{
    static std::once_flag s_Once;
    // Later calls do nothing, so the image is added once.
    std::call_once(s_Once, [] {
        aotrun_add_image("Assembly-CSharp", [] {
            Slot::GetClass();
            Perk::GetClass();
            Inventory::GetClass();
            Unlisted::GetClass();
            Mover::GetClass();
            Loadout::GetClass();
        });
    });
}
} // namespace AssetApiTest

KELTO_REGISTER_VALUE_TYPE(AssetApiTest::Rarity, "Assembly-CSharp", "AssetTests", "Rarity") {}
KELTO_REGISTER_CLASS(AssetApiTest::Slot, "Assembly-CSharp", "AssetTests", "Slot") { c.Serializable(); }
KELTO_REGISTER_CLASS(AssetApiTest::Perk, "Assembly-CSharp", "AssetTests", "Perk") { c.Serializable(); }
KELTO_REGISTER_CLASS(AssetApiTest::Inventory, "Assembly-CSharp", "AssetTests", "Inventory") {}
KELTO_REGISTER_CLASS(AssetApiTest::Unlisted, "Assembly-CSharp", "AssetTests", "Unlisted") {}
KELTO_REGISTER_CLASS(AssetApiTest::Mover, "Assembly-CSharp", "AssetTests", "Mover") {}
KELTO_REGISTER_CLASS(AssetApiTest::Loadout, "Assembly-CSharp", "AssetTests", "Loadout") {}
