/*
 * Turns state that lasts over many frames into single log lines. Update compares the projection
 * and the drag with what it stored a frame earlier and logs only the changes, then looks for a
 * newly spawned object by name.
 */
#include "Game/SceneControls/Tests/CameraProbe.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Camera.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <cstdio>

namespace Game::Tests
{
using namespace KeltoEngine;

namespace
{
Ref<System::String> Where(Vector3 p)
{
    char text[64];
    // Adding 0.0 turns a negative zero into a plain one, so that it prints as 0.0 and not -0.0.
    std::snprintf(text, sizeof(text), "(%.1f, %.1f, %.1f)", double(p.x) + 0.0, double(p.y) + 0.0, double(p.z) + 0.0);
    return System::String::New(text);
}
} // namespace

void CameraProbe::Update()
{
    const bool orthographic = Camera::get_main()->get_orthographic();
    if (orthographic != wasOrthographic)
        Debug::Log(orthographic ? "CameraProbe: orthographic"_s : "CameraProbe: perspective"_s);
    wasOrthographic = orthographic;

    const bool dragging = bool(placement->ghost);
    if (dragging && !wasDragging)
    {
        // Kept for the later frame in which the ghost is gone and the object's final position is
        // logged.
        moving = placement->picked;
        Debug::Log("CameraProbe: picked "_s + moving->get_name());
    }
    if (!dragging && wasDragging && moving)
        Debug::Log("CameraProbe: "_s + moving->get_name() + " stands at "_s + Where(moving->get_position()));
    wasDragging = dragging;

    Ref<GameObject> spawned = GameObject::Find(spawnName);
    // At most one copy is logged per frame; further copies wait for the next frames.
    if (spawned && !(spawned == lastSpawned))
    {
        Debug::Log("CameraProbe: spawned at "_s + Where(spawned->get_transform()->get_position()));
        // Renamed so that the next copy is found as new.
        spawned->set_name(spawnName + " seen"_s);
        lastSpawned = spawned;
    }
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::CameraProbe, "Assembly-CSharp", "Game.Tests", "CameraProbe") {}
