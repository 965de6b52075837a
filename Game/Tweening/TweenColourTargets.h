#pragma once
// Which component of a game object carries its colour for the colour tweens
// (and the colour followers): its GUI texture, else its GUI text (the text's
// material), else its renderer (the renderer's own material instances), else
// its light. The component is looked up anew on every read and write, as it
// may come and go while a tween runs.
//
// Thread: main thread only.

#include "Game/Tweening/TweenTypes.h"

#include "ScriptingApi/Core/Component.h"
#include "ScriptingApi/Math/Color.h"

namespace KeltoEngine
{
class GameObject;
}

namespace Game::TweenColour
{
enum class Holder : int8_t
{
    None,
    GuiTexture,
    GuiText,
    Renderer,
    Light,
};

struct ColourHolder
{
    Holder kind = Holder::None;
    Ref<KeltoEngine::Component> component;
};

ColourHolder FindHolder(KeltoEngine::GameObject* object);

// The holder's main colour (a renderer's first material's "_Color");
// (0, 0, 0, 0) without one.
KeltoEngine::Color ReadMainColour(const ColourHolder& holder);
// Writes the main colour; nothing without a holder.
void WriteMainColour(const ColourHolder& holder, KeltoEngine::Color colour);

// The material property a NamedColour names: its member name, or the
// number's text for a value outside the enumeration.
Ref<System::String> PropertyName(NamedColour property);
} // namespace Game::TweenColour
