#pragma once
// IMGUIBehaviour: what the GUI manager needs of something with an OnGUI
// method - whether it uses automatic layout, its control-ID list, and the
// call itself. Script behaviours take part through an adapter the manager
// keeps for each of them; native code (tests, tools) may add its own.

#include <cstdint>

struct ObjectGUIState;

class IMGUIBehaviour
{
public:
    virtual ~IMGUIBehaviour() = default;
    // False: called at once with the queued events, never for layout.
    virtual bool UsesGUILayout() const = 0;
    virtual ObjectGUIState& GetObjectGUIState() = 0;
    // Runs OnGUI. False when an exception ended it; the exception has been
    // handed to the GUI's exception handler and logged unless it was handled.
    virtual bool InvokeOnGUI() = 0;
};
