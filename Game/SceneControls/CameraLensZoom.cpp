/*
 * Keeps a requested lens value apart from the one the camera shows. Zoom moves the request and
 * starts an animation; StepIfAnimating, called once per frame from outside, brings the shown value
 * towards it and writes it to the main camera until the goal is reached. ReadCameraLens must come
 * before the first Zoom, as it supplies the limits.
 */
#include "Game/SceneControls/CameraLensZoom.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Rendering/Camera.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using namespace KeltoEngine;

void CameraLensZoom::ctor()
{
    dampTime = 0.5f;
    damped = true;
}

void CameraLensZoom::Awake() { ReadCameraLens(); }

void CameraLensZoom::StepIfAnimating()
{
    if (animating)
        StepZoom();
}

void CameraLensZoom::ReadCameraLens()
{
    Ref<Camera> camera = Camera::get_main();
    if (camera->get_orthographic())
    {
        // The camera's value is taken unclamped. A 60 degree view stays at 60 until the first
        // Zoom; Zoom(-5) then gives 55, clamped to 50.
        requested = current = camera->get_orthographicSize();
        minValue = 20;
        maxValue = 75;
    }
    else
    {
        requested = current = camera->get_fieldOfView();
        minValue = 10;
        maxValue = 50;
    }
}

void CameraLensZoom::Zoom(float delta)
{
    // Adds to the request, not to the shown value, so calls made during an animation accumulate:
    // from 30, two calls of 5 ask for 40.
    requested = Mathf::Clamp(requested + delta, minValue, maxValue);
    goal = requested;
    animating = true;
}

void CameraLensZoom::StepZoom()
{
    if (Debug::get_isDebugBuild())
        Debug::Log("Lens zoom frame "_s + Time::get_frameCount() + " requested "_s + requested + " goal "_s + goal +
                   " current "_s + current);
    // Within 0.1 of the goal the value is set exactly and the animation ends, instead of creeping
    // on in ever smaller steps.
    if (damped && Mathf::Abs(current - goal) > 0.1f)
    {
        current = Mathf::DampTowards(current, goal, dampSpeed, dampTime);
    }
    else
    {
        current = goal;
        animating = false;
    }
    Ref<Camera> camera = Camera::get_main();
    if (camera->get_orthographic())
        camera->set_orthographicSize(current);
    else
        camera->set_fieldOfView(current);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::CameraLensZoom, "Assembly-CSharp", "Game", "CameraLensZoom") {}
