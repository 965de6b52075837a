// The screen fade overlay: one game object with a GUI texture over the
// screen, transparent when made; the camera-fade tweens run on it. A
// destroyed overlay counts as none.
#include "Game/Tweening/TweenDefaults.h"
#include "Game/Tweening/Tweener.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Rendering/Screen.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

namespace Game
{
using KeltoEngine::Color;

namespace
{
constexpr const char* kOverlayName = "Screen fade";
} // namespace

Ref<KeltoEngine::Texture2D> Tweener::MakeScreenTexture(KeltoEngine::Color colour)
{
    Ref<KeltoEngine::Texture2D> texture =
        New<KeltoEngine::Texture2D>(KeltoEngine::Screen::get_width(), KeltoEngine::Screen::get_height(),
                                    KeltoEngine::TextureFormat::ARGB32, false);
    Ref<Array<Color>> pixels =
        Array<Color>::New(KeltoEngine::Screen::get_width() * KeltoEngine::Screen::get_height());
    for (int32_t i = 0; i < pixels->Length(); ++i)
        pixels[i] = colour;
    texture->SetPixels(pixels);
    texture->Apply();
    return texture;
}

Ref<KeltoEngine::GameObject> Tweener::AddFade(Ref<KeltoEngine::Texture> texture, int32_t depth)
{
    if (Statics().cameraFadeObject)
        return nullptr;
    Ref<KeltoEngine::GameObject> overlay = New<KeltoEngine::GameObject>(System::String::New(kOverlayName));
    Statics().cameraFadeObject = overlay;
    // GUI elements draw in increasing z: at the default depth it covers them.
    overlay->get_transform()->set_position(KeltoEngine::Vector3(0.5f, 0.5f, float(depth)));
    Ref<KeltoEngine::GUITexture> element = Cast<KeltoEngine::GUITexture>(overlay->AddComponent("GUITexture"_s));
    element->set_texture(texture);
    // Mid grey leaves the texture's own colour; alpha 0 hides it until a
    // fade raises it.
    element->set_color(Color(0.5f, 0.5f, 0.5f, 0.0f));
    return overlay;
}

Ref<KeltoEngine::GameObject> Tweener::AddFade(Ref<KeltoEngine::Texture> texture)
{
    return AddFade(texture, TweenDefaults::Statics().cameraFadeDepth);
}

Ref<KeltoEngine::GameObject> Tweener::AddFade()
{
    // The black screen is made only for a new overlay.
    if (Statics().cameraFadeObject)
        return nullptr;
    return AddFade(MakeScreenTexture(Color(0, 0, 0, 1)), TweenDefaults::Statics().cameraFadeDepth);
}

void Tweener::SetFadeDepth(int32_t depth)
{
    Ref<KeltoEngine::GameObject> overlay = Statics().cameraFadeObject;
    if (!overlay)
        return;
    Ref<KeltoEngine::Transform> transform = overlay->get_transform();
    const KeltoEngine::Vector3 position = transform->get_position();
    transform->set_position(KeltoEngine::Vector3(position.x, position.y, float(depth)));
}

void Tweener::SwapFadeTexture(Ref<KeltoEngine::Texture> texture)
{
    Ref<KeltoEngine::GameObject> overlay = Statics().cameraFadeObject;
    if (!overlay)
        return;
    overlay->GetComponent<KeltoEngine::GUITexture>()->set_texture(texture);
}

void Tweener::RemoveFade()
{
    Ref<KeltoEngine::GameObject> overlay = Statics().cameraFadeObject;
    if (overlay)
        Destroy(Ref<KeltoEngine::Object>(overlay));
}
} // namespace Game
