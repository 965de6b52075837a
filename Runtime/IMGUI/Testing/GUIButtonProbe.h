#pragma once
// GUIButtonProbe: a behaviour with a native OnGUI that draws one button -
// a test player run's way to show the immediate-mode GUI at work without
// scripts. Test programs only: kelto-player-testing and
// kelto-databuild-testing register it (RegisterIMGUITestingClasses).
// Each click prints "<label>: clicked"; while its button is pressed it prints
// "<label>: pressed" once. With m_ClearScreen it clears the screen to
// m_ClearColor on every repaint first (for scenes without a camera).
//
// Stored fields: "m_Label" (line prefix; the game object's name when empty),
// "m_Text", "m_Rect" (GUI pixels, top-left origin), "m_Style" (GUIStyle),
// "m_ClearScreen", "m_ClearColor".
//
// Thread: main thread only.

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIBehaviour.h"
#include "Runtime/IMGUI/ObjectGUIState.h"

#include "Runtime/Objects/Behaviour.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Rectf.h"

#include <string>

class GUIButtonProbe : public Behaviour
{
    KELTO_DECLARE_OBJECT(GUIButtonProbe, Behaviour)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    GUIButtonProbe(MemLabel label, ObjectCreationMode mode);
    ~GUIButtonProbe() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AddToManager() override;
    void RemoveFromManager() override;

    std::string m_Label;
    std::string m_Text;
    Rectf m_Rect = Rectf(0.0f, 0.0f, 100.0f, 40.0f);
    GUIStyle m_Style;
    bool m_ClearScreen = false;
    ColorRGBA m_ClearColor = ColorRGBA(0.0f, 0.0f, 0.0f, 1.0f);

private:
    class GUICalls : public IMGUIBehaviour
    {
    public:
        explicit GUICalls(GUIButtonProbe& owner) : m_Owner(owner) {}
        bool UsesGUILayout() const override { return true; }
        ObjectGUIState& GetObjectGUIState() override { return m_State; }
        bool InvokeOnGUI() override;

    private:
        GUIButtonProbe& m_Owner;
        ObjectGUIState m_State;
    };

    void OnGUI();
    std::string GetLabel() const;

    GUICalls m_GUICalls{*this};
    bool m_InManager = false;
    bool m_WasPressed = false;
};
