/*
 * Polls a screen element every frame and, on a tap, hands the movie path to the platform's player;
 * the constructor supplies the default path.
 */
#include "Game/Effects/IntroMovie.h"

#include "Game/Effects/EffectTexts.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/IPhoneUtils.h"
#include "ScriptingApi/Math/Color.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void IntroMovie::ctor() { moviePath = System::String::New(EffectTexts::kIntroMoviePath); }

void IntroMovie::Update()
{
    // Nothing is remembered between frames, so how often one tap starts the movie rests on
    // IsElementTapped alone.
    if (GuiUtil::IsElementTapped(button))
        KeltoEngine::iPhoneUtils::PlayMovie(moviePath, KeltoEngine::Color(0, 0, 0, 1),
                                            KeltoEngine::iPhoneMovieControlMode::Full,
                                            KeltoEngine::iPhoneMovieScalingMode::AspectFit);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::IntroMovie, "Assembly-CSharp", "Game", "IntroMovie") {}
