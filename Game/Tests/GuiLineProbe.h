#pragma once
// A test-kit script that draws a fixed set of lines with GuiLine in every
// GUI pass: the angle cases, a rect's diagonal, the colour and width
// defaults, for the frame test to compare with its golden image.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace Game::Tests
{
using namespace Aotrun;

class GuiLinePainter : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(GuiLinePainter, KeltoEngine::ScriptBehaviour)

public:
    KELTO_METHOD(public_virtual, void, OnGUI, ());
};
} // namespace Game::Tests
