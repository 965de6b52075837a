#pragma once
// Game.LayoutTextureSelector: at start shows on its object's GUI texture
// the texture its count and the layout's reference height choose: of four
// or more the phone's below 768 and the tablet's from 768, of two or three
// always the phone's, of one the single one. UseAlternateTexture shows the
// alternate texture at the phone's index. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Rendering/Texture.h"

namespace Game
{
using namespace Aotrun;

class LayoutTextureSelector : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(LayoutTextureSelector, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture>>, textures);
    KELTO_FIELD(public, int32_t, singleIndex);
    KELTO_FIELD(public, int32_t, phoneIndex);
    KELTO_FIELD(public, int32_t, tabletIndex);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture>>, alternateTextures);

    void ctor();

    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, UseAlternateTexture, ());
};
} // namespace Game
