#pragma once
// FrameLogger: a behaviour that prints one console line per Update (the frame
// count and the game time) and one per application message it receives
// ("OnApplicationPause", "OnApplicationFocus", "OnApplicationQuit"). It shows
// a player run at work without scripts: the sample scene carries one. It can
// also ask to quit at a given frame, and refuse quitting (as a script that
// cancels quitting would), for runs that exercise the quit path.
//
// Stored fields: "m_Label" (the line prefix; the game object's name when
// empty), "m_QuitAtFrame" (0: never), "m_CancelQuit".
//
// Thread: main thread only.

#include "Runtime/Objects/BaseBehaviourManager.h"
#include "Runtime/Objects/Behaviour.h"

#include <cstdint>
#include <string>

struct MessageData;

class FrameLogger : public Behaviour
{
    KELTO_DECLARE_OBJECT(FrameLogger, Behaviour)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    FrameLogger(MemLabel label, ObjectCreationMode mode);
    ~FrameLogger() override;

    // Registers the application-message handlers (when the message tables exist).
    static void InitializeClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // "<label>: Update <frame> time <seconds>"; at m_QuitAtFrame also
    // "<label>: quit requested at frame <frame>" and the quit flag is set.
    void Update() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    std::string m_Label;
    int32_t m_QuitAtFrame = 0;
    bool m_CancelQuit = false;

private:
    std::string GetLabel() const;
    void OnApplicationPause(MessageData& data);
    void OnApplicationFocus(MessageData& data);
    // With m_CancelQuit the quit flag is cleared again.
    void OnApplicationQuit(MessageData& data);

    BehaviourListNode m_UpdateNode{this};
};
