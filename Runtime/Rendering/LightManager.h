#pragma once
// The light manager: every light that is currently enabled on an active game
// object, in the order the lights were added (an intrusive list through each
// light's node). Camera culling walks it once per camera (CullLights).
//
// One instance, created by the class hooks (creation is idempotent, so the
// render settings' hooks may own it instead); destruction unlinks every
// light. Main thread only.

#include "Runtime/Core/Utilities/IntrusiveList.h"

#include <cstdint>
#include <vector>

class Light;

class LightManager
{
public:
    LightManager() = default;
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // Unlinks the light if it is linked and appends it.
    void AddLight(Light& light);
    void RemoveLight(Light& light);
    // The lights of that type whose culling mask includes the layer, in list order.
    std::vector<Light*> GetLights(int32_t type, int layer);
    IntrusiveList<Light>& GetAllLights() { return m_Lights; }

private:
    IntrusiveList<Light> m_Lights;
};

// Null outside CreateLightManager / DestroyLightManager.
LightManager* GetLightManagerPtr();
LightManager& GetLightManager();
void CreateLightManager();
void DestroyLightManager();
