#pragma once
// FlareManager: the lens flares of lights. One record per flare (position or
// direction, colour, brightness, layers), and per tracking camera a
// visibility per record that fades in while the flare's source is in view
// and not hidden behind physics geometry, and out (half as fast) otherwise.
// Cameras track flares while their game object has an enabled FlareLayer;
// their render draws the flares with "Hidden/Internal-Flare".
//
// Thread: main thread only.

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector3f.h"

#include <cstdint>
#include <map>
#include <vector>

class Camera;
struct ChannelBindings;
class Flare;

class FlareManager
{
public:
    struct Record
    {
        ColorRGBA color = ColorRGBA(0, 0, 0, 0);
        Vector3f position = Vector3f(0, 0, 0);
        int32_t flare = 0; // instance ID of the Flare asset
        uint32_t layers = 0xFFFFFFFFu;
        uint32_t ignoredLayers = 0xFFFFFFFFu;
        float brightness = 0.0f;
        float fadeSpeed = 3.0f;
        bool directional = false;
        bool used = true;
    };

    // Whether anything on the layers of mask lies on the ray within length.
    // Absent: the ray-cast service (IRaycast) when 3D physics installed one,
    // else nothing ever hides a flare.
    using RayCaster = bool (*)(const Vector3f& origin, const Vector3f& direction, float length, uint32_t mask);
    static void SetRayCaster(RayCaster caster);

    // Reuses the first unused record (every camera's value for it back to 0),
    // else appends one. The handle is the record index.
    int AddFlare();
    void UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional, const ColorRGBA& color,
                     float brightness, uint32_t layers, uint32_t ignoredLayers, float fadeSpeed);
    void DeleteFlare(int handle);
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    bool HasCamera(const Camera& camera) const { return m_Visibility.count(&camera) != 0; }
    // The current camera's value for a handle (0 without an entry).
    float GetVisibility(const Camera& camera, int handle) const;
    const std::vector<Record>& GetRecords() const { return m_Records; }

    // The current camera's values one frame on.
    void Update();
    // Update, then every visible flare for the current camera.
    void RenderFlares();

private:
    void DrawFlare(const Record& record, Flare& flare, const Vector3f& cameraPosition, float intensity,
                   const ChannelBindings& bindings);

    std::map<const Camera*, std::vector<float>> m_Visibility;
    std::vector<Record> m_Records;
};

// Made on first use.
FlareManager& GetFlareManager();
// Drops the manager (shutdown, tests).
void CleanupFlareManager();
