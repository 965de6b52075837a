/*
 * Keeps a list of lights that it links but does not own, answers queries by type and layer, and
 * holds the single manager instance.
 */
#include "Runtime/Rendering/LightManager.h"

#include "Runtime/Rendering/Light.h"

namespace
{
LightManager* s_LightManager = nullptr;
} // namespace

void LightManager::AddLight(Light& light)
{
    m_Lights.PushBack(light.GetListNode());
}

void LightManager::RemoveLight(Light& light)
{
    light.GetListNode().Unlink();
}

std::vector<Light*> LightManager::GetLights(int32_t type, int layer)
{
    std::vector<Light*> lights;
    // Masking with 31 keeps the shift defined for any layer number; layer 33 tests bit 1.
    const uint32_t layerBit = 1u << (layer & 31);
    for (ListNode<Light>* node = m_Lights.First(); node != m_Lights.End(); node = node->next)
    {
        Light& light = *node->owner;
        if (light.GetType() == type && (light.GetCullingMask() & layerBit))
            lights.push_back(&light);
    }
    return lights;
}

LightManager* GetLightManagerPtr()
{
    return s_LightManager;
}

LightManager& GetLightManager()
{
    // Callable only between CreateLightManager and DestroyLightManager; GetLightManagerPtr is the
    // form that can be tested for null.
    return *s_LightManager;
}

void CreateLightManager()
{
    if (!s_LightManager)
        s_LightManager = new LightManager();
}

void DestroyLightManager()
{
    delete s_LightManager;
    s_LightManager = nullptr;
}
