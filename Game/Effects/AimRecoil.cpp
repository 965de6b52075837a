#include "Game/Effects/AimRecoil.h"

#include "Game/Core/NotBuilt.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void AimRecoil::ctor()
{
    auxScale = 1.0f;
    box = KeltoEngine::Rect(-100, -100, 100, 100);
    recoverySpeed = 3.0f;
}

// Not built yet: each raises, naming itself.
void AimRecoil::SetReferencePoint(float, float) { NotBuilt("AimRecoil::SetReferencePoint"); }
void AimRecoil::Configure(bool, bool, Ref<System::Object>, float, float, float, float, float)
{
    NotBuilt("AimRecoil::Configure");
}
KeltoEngine::Vector2 AimRecoil::Kick() { NotBuilt("AimRecoil::Kick"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::AimRecoil, "Assembly-CSharp", "Game", "AimRecoil") {}
