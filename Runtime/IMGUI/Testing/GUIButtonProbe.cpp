/*
 * Draws one button through the native GUI path and logs its presses and clicks. Joining the
 * manager registers the inner adapter, whose InvokeOnGUI forwards each pass to OnGUI, where the
 * state supplies the current event and the control list used to detect a press.
 */
#include "Runtime/IMGUI/Testing/GUIButtonProbe.h"

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/GUIStyleTransfer.h"
#include "Runtime/IMGUI/IMGUIManager.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Objects/GameObject.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/RectfTransfer.h"

GUIButtonProbe::GUIButtonProbe(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

GUIButtonProbe::~GUIButtonProbe()
{
    // The manager was given a reference to the m_GUICalls member, so it must be withdrawn before
    // that member is destroyed.
    if (m_InManager)
        RemoveFromManager();
}

template<class TransferFunction>
void GUIButtonProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Label, "m_Label");
    transfer.Transfer(m_Text, "m_Text");
    // The view points at m_Rect, so the rectangle is transferred in place.
    RectfTransferView rect{&m_Rect};
    transfer.Transfer(rect, "m_Rect");
    transfer.Transfer(m_Style, "m_Style");
    transfer.Transfer(m_ClearScreen, "m_ClearScreen");
    // Pads after the bool so that the colour starts on an aligned position.
    transfer.Align();
    transfer.Transfer(m_ClearColor, "m_ClearColor");
}

KELTO_IMPLEMENT_OBJECT(GUIButtonProbe)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(GUIButtonProbe)

void GUIButtonProbe::AddToManager()
{
    // Without a manager the flag stays false, and the destructor then has nothing to withdraw.
    if (IMGUIManager* manager = GetIMGUIManager())
    {
        manager->AddBehaviour(m_GUICalls);
        m_InManager = true;
    }
}

void GUIButtonProbe::RemoveFromManager()
{
    if (IMGUIManager* manager = GetIMGUIManager())
        manager->RemoveBehaviour(m_GUICalls);
    m_InManager = false;
}

bool GUIButtonProbe::GUICalls::InvokeOnGUI()
{
    m_Owner.OnGUI();
    return true;
}

std::string GUIButtonProbe::GetLabel() const
{
    if (!m_Label.empty())
        return m_Label;
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    return gameObject ? gameObject->GetName() : GetClassName();
}

void GUIButtonProbe::OnGUI()
{
    IMGUIState& state = GetIMGUIState();
    // OnGUI also runs for layout and input events, so clearing is limited to repaint; it comes
    // before DoButton, or it would erase the button.
    if (state.GetEvent().type == kGUIRepaint && m_ClearScreen)
    {
        if (GfxDevice* device = GetGfxDeviceNoCheck())
            device->Clear(kGfxClearAll, m_ClearColor, 1.0f, 0);
    }
    const GUIContent content(m_Text);
    if (DoButton(state, m_Rect, content, m_Style))
        ConsolePrintf("%s: clicked\n", GetLabel().c_str());
    // The first record stands for the button, the only control drawn here. Comparing with the
    // previous pass logs one line per press: false, true, true, false prints once.
    const bool pressed = state.shared->hotControl != 0 && state.objectState && !state.objectState->controls.empty() &&
                         state.shared->hotControl == state.objectState->controls.front().id;
    if (pressed && !m_WasPressed)
        ConsolePrintf("%s: pressed\n", GetLabel().c_str());
    m_WasPressed = pressed;
}
