// GameState's picks for the loading screens: a random tip text or picture.
#include "Game/State/GameState.h"

#include "Game/Data/GameData.h"

#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Rendering/Texture2D.h"

namespace Game
{
using KeltoEngine::Random;

// Picks a random entry on each call and remembers none, so a tip or picture can repeat at once;
// the tip is ready text, while the picture is loaded by its path.
Ref<System::String> GameState::GetRandomLoadingTip()
{
    Ref<Array<System::String>> tips = GameData::Statics().loadingScreenTexts;
    return tips[Random::Range(0, tips->get_Length())];
}

Ref<KeltoEngine::Texture2D> GameState::LoadRandomLoadingImage()
{
    const StaticFields& s = Statics();
    // Folder and name are joined as they are, so any separator must already be in them.
    Ref<System::String> path = s.loadingImagePath + s.loadingImageNames[Random::Range(0, s.loadingImageNames->get_Length())];
    return As<KeltoEngine::Texture2D>(KeltoEngine::Resources::Load(path, TypeObjectOf<KeltoEngine::Texture2D>()));
}
} // namespace Game
