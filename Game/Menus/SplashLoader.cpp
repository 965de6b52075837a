/*
 * Plays pictures by a timer and an index: Start shows the first, Update adds one per elapsed
 * interval, and once the index reaches the array's length the same timer measures the hold before
 * the scene load.
 */
#include "Game/Menus/SplashLoader.h"

#include "Game/Menus/MenuSceneNames.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void SplashLoader::ctor()
{
    frameInterval = 0.1f;
    holdTime = 2;
}

void SplashLoader::Start() { ShowNextFrame(); }

void SplashLoader::Update()
{
    timer = timer + KeltoEngine::Time::get_deltaTime();
    if (frameIndex < frames->Length())
    {
        if (timer >= frameInterval)
        {
            ShowNextFrame();
            // Time beyond the interval is dropped, not carried over; after the last picture this
            // zero starts the hold.
            timer = 0;
        }
    }
    else if (timer >= holdTime)
        LoadNextScene();
}

void SplashLoader::ShowNextFrame()
{
    GetComponent<KeltoEngine::GUITexture>()->set_texture(frames[frameIndex]);
    frameIndex = frameIndex + 1;
}

void SplashLoader::LoadNextScene() { KeltoEngine::Application::LoadLevel(System::String::New(kAfterSplashSceneName)); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::SplashLoader, "Assembly-CSharp", "Game", "SplashLoader") {}
