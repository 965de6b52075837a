#pragma once
// Game.PlayAreaLimits: the play area of a scene, a rectangle of the ground
// in world x and z (100 by 80 units round the origin; y is not limited). Its
// owner, GridPlacementController, makes one at set-up and tests objects'
// bounds against it, the limits counting as inside.

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class PlayAreaLimits : public System::Object
{
    KELTO_MANAGED_CLASS(PlayAreaLimits, System::Object)

    KELTO_FIELD(public, int32_t, xMin); // -50
    KELTO_FIELD(public, int32_t, zMin); // -40
    KELTO_FIELD(public, int32_t, xMax); // 50
    KELTO_FIELD(public, int32_t, zMax); // 40

    void ctor();
};
} // namespace Game
