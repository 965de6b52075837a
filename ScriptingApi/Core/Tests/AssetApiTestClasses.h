#pragma once
// Script classes of the asset API tests ("Assembly-CSharp", namespace
// "AssetTests"): a scriptable object with a field of every kind a script
// stores (numbers, text, an enum, the engine value classes, arrays and lists
// of numbers, text, structs and nested classes, references), one without a
// script asset, and a component script.

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/LayerMask.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Core/ScriptableObject.h"
#include "ScriptingApi/Math/Bounds.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Color32.h"
#include "ScriptingApi/Math/Matrix4x4.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Rendering/Texture2D.h"

#include "Platform/Aotrun/List.h"

#include <string>
#include <vector>

namespace AssetApiTest
{
using namespace Aotrun;
using System::String;
using System::Collections::Generic::List;

KELTO_ENUM(Rarity, int32_t, Common = 0, Rare = 1, Epic = 7)
} // namespace AssetApiTest

KELTO_VALUE_TYPE(AssetApiTest::Rarity)

namespace AssetApiTest
{
struct Slot
{
    KELTO_VALUE_STRUCT(Slot)
    KELTO_FIELD(public, int32_t, count);
    KELTO_FIELD(public, float, weight);
};

class Perk : public System::Object
{
    KELTO_MANAGED_CLASS(Perk, System::Object)
    KELTO_FIELD(public, Ref<String>, name);
    KELTO_FIELD(public, int32_t, level);
};

class Inventory : public KeltoEngine::ScriptableObject
{
    KELTO_MANAGED_CLASS(Inventory, KeltoEngine::ScriptableObject)
    KELTO_FIELD(public, bool, locked);
    KELTO_FIELD(public, uint8_t, tier);
    KELTO_FIELD(public, int32_t, gold);
    KELTO_FIELD(public, float, weight);
    KELTO_FIELD(public, double, precise);
    KELTO_FIELD(public, Ref<String>, owner);
    KELTO_FIELD(public, Rarity, rarity);
    KELTO_FIELD(public, KeltoEngine::Vector2, anchor);
    KELTO_FIELD(public, KeltoEngine::Vector3, spawn);
    KELTO_FIELD(public, KeltoEngine::Vector4, plane);
    KELTO_FIELD(public, KeltoEngine::Quaternion, facing);
    KELTO_FIELD(public, KeltoEngine::Rect, area);
    KELTO_FIELD(public, KeltoEngine::Bounds, box);
    KELTO_FIELD(public, KeltoEngine::Color, tint);
    KELTO_FIELD(public, KeltoEngine::Color32, badge);
    KELTO_FIELD(public, KeltoEngine::LayerMask, mask);
    KELTO_FIELD(public, KeltoEngine::Matrix4x4, pose);
    KELTO_FIELD(public, Ref<Array<int32_t>>, counts);
    KELTO_FIELD(public, Ref<Array<Ref<String>>>, tags);
    KELTO_FIELD(public, Ref<List<Slot>>, slots);
    KELTO_FIELD(public, Ref<List<Ref<Perk>>>, perks);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Vector3>>, path);
    KELTO_FIELD(public, Ref<Inventory>, next);
    KELTO_FIELD(public, Ref<Array<Ref<Inventory>>>, shelves);

    // gold = 10 (a field initialiser).
    void ctor();
    // Each records "<method> <owner>" in MessageLog().
    KELTO_METHOD(public, void, Awake, ());
    KELTO_METHOD(public, void, OnEnable, ());
};

// A scriptable object class that no script asset names.
class Unlisted : public KeltoEngine::ScriptableObject
{
    KELTO_MANAGED_CLASS(Unlisted, KeltoEngine::ScriptableObject)
    KELTO_FIELD(public, int32_t, value);
};

class Mover : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(Mover, KeltoEngine::ScriptBehaviour)
};

// A component script with a field of every kind a description gives by name,
// and references to a prefab, a texture and a component of its scene.
class Loadout : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(Loadout, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, bool, armed);
    KELTO_FIELD(public, int32_t, shots);
    KELTO_FIELD(public, float, range);
    KELTO_FIELD(public, Ref<String>, label);
    KELTO_FIELD(public, Rarity, rarity);
    KELTO_FIELD(public, KeltoEngine::Vector3, offset);
    KELTO_FIELD(public, KeltoEngine::Color, tint);
    KELTO_FIELD(public, Slot, slot);
    KELTO_FIELD(public, Ref<Array<int32_t>>, ammo);
    KELTO_FIELD(public, Ref<List<Ref<String>>>, notes);
    KELTO_FIELD(public, Ref<List<Ref<Perk>>>, perks);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, prefab);
    KELTO_FIELD(public, Ref<KeltoEngine::Texture2D>, icon);
    KELTO_FIELD(public, Ref<Mover>, partner);
};

std::vector<std::string>& MessageLog();

// Registers the image (once); call before the scripting runtime starts.
void RegisterAssetApiTestImage();
} // namespace AssetApiTest
