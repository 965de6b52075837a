/*
 * Widens or narrows the object once, when it starts. Setup comes before GetScale so that the
 * factor read belongs to the height fit.
 */
#include "Game/SceneUtilities/Behaviours/ScreenWidthScaler.h"

#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void ScreenWidthScaler::Start()
{
    ScreenScale::Setup(ScreenFit::FitHeight);
    Ref<KeltoEngine::Transform> own = get_transform();
    KeltoEngine::Vector3 scale = own->get_localScale();
    // A local x of 2 and a factor of 1.5 give 3.
    scale.x = scale.x * ScreenScale::GetScale();
    own->set_localScale(scale);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ScreenWidthScaler, "Assembly-CSharp", "Game", "ScreenWidthScaler") {}
