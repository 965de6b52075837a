#pragma once
// KeltoEngine.Renderer: any renderer - enabled flag, material slots, sorting.
// `material` and `materials` hand out copies owned by the renderer: the
// first read copies the slot's material (the default material for an empty
// slot) under its name + " (Instance)" and stores the copy in the slot, so
// later reads answer the same copy; the copies go with the renderer.
//
// Thread: main thread only.

#include "ScriptingApi/Core/Component.h"

namespace KeltoEngine
{
class Material;

class Renderer : public Component
{
    KELTO_MANAGED_CLASS(Renderer, Component)

    KELTO_METHOD(public, bool, get_enabled, ());
    KELTO_METHOD(public, void, set_enabled, (bool value));
    KELTO_METHOD(public, Ref<Material>, get_material, ());
    // Slot 0, making one slot when there is none; null empties the slot.
    KELTO_METHOD(public, void, set_material, (Ref<Material> value));
    // The slots as they are (no copies), null for an empty slot.
    KELTO_METHOD(public, Ref<Aotrun::ArrayOf<Ref<Material>>>, get_sharedMaterials, ());
    KELTO_METHOD(public, Ref<Aotrun::ArrayOf<Ref<Material>>>, get_materials, ());
    // 0 for the default layer.
    KELTO_METHOD(public, int32_t, get_sortingLayerID, ());
    KELTO_METHOD(public, int32_t, get_sortingOrder, ());
};
} // namespace KeltoEngine
