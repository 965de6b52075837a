/*
 * Prints the player's frames and application messages to the console and can drive the quit path
 * through the input manager's quit flag. Once AddToManager has put the node in the behaviour
 * manager's list, Update reports each frame and raises the flag at the chosen one. The message
 * handlers registered in InitializeClass report pause, focus and quit, and the quit handler can
 * lower the flag again.
 */
#include "Runtime/Player/FrameLogger.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"

#include "Runtime/Core/Log/Log.h"

FrameLogger::FrameLogger(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

FrameLogger::~FrameLogger() = default;

void FrameLogger::InitializeClass()
{
    // Tools that never deliver messages (the data builder) start without tables.
    if (!GetMessageHandlerTable())
        return;
    RegisterMessageHandler(kClassID, kOnApplicationPause, &MemberMessageHandler<&FrameLogger::OnApplicationPause>,
                           kMessageParameterBool);
    RegisterMessageHandler(kClassID, kOnApplicationFocus, &MemberMessageHandler<&FrameLogger::OnApplicationFocus>,
                           kMessageParameterBool);
    RegisterMessageHandler(kClassID, kOnApplicationQuit, &MemberMessageHandler<&FrameLogger::OnApplicationQuit>,
                           kMessageParameterNone);
}

template<class TransferFunction>
void FrameLogger::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of these calls is the stored layout, so moving one changes how existing data is
    // read.
    transfer.Transfer(m_Label, "m_Label");
    transfer.Transfer(m_QuitAtFrame, "m_QuitAtFrame");
    transfer.Transfer(m_CancelQuit, "m_CancelQuit");
    // Pads after the bool, so that whatever follows starts aligned.
    transfer.Align();
}

KELTO_IMPLEMENT_OBJECT(FrameLogger)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(FrameLogger)

std::string FrameLogger::GetLabel() const
{
    if (!m_Label.empty())
        return m_Label;
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    // Without a game object the class name serves, so a line is never left without a prefix
    // source.
    return gameObject ? gameObject->GetName() : GetClassName();
}

void FrameLogger::Update()
{
    const TimeManager* time = GetTimeManager();
    // Without a time manager the frame is 0, which can never match a positive m_QuitAtFrame.
    const int32_t frame = time ? time->GetFrameCount() : 0;
    ConsolePrintf("%s: Update %d time %.4f\n", GetLabel().c_str(), frame, time ? time->GetCurTime() : 0.0);
    // Equality, not "at least": the request is made at that frame alone, so a cancelled quit is
    // not raised again on the next one.
    if (m_QuitAtFrame > 0 && frame == m_QuitAtFrame)
    {
        ConsolePrintf("%s: quit requested at frame %d\n", GetLabel().c_str(), frame);
        if (InputManager* input = GetInputManager())
            input->SetQuitRequested(true);
    }
}

void FrameLogger::AddToManager()
{
    if (BehaviourManager* manager = GetBehaviourManager())
        manager->AddBehaviour(m_UpdateNode, -1);
}

void FrameLogger::RemoveFromManager()
{
    if (BehaviourManager* manager = GetBehaviourManager())
        manager->RemoveBehaviour(m_UpdateNode);
}

void FrameLogger::OnApplicationPause(MessageData& data)
{
    ConsolePrintf("%s: OnApplicationPause(%s)\n", GetLabel().c_str(), data.GetBool() ? "true" : "false");
}

void FrameLogger::OnApplicationFocus(MessageData& data)
{
    ConsolePrintf("%s: OnApplicationFocus(%s)\n", GetLabel().c_str(), data.GetBool() ? "true" : "false");
}

void FrameLogger::OnApplicationQuit(MessageData&)
{
    ConsolePrintf("%s: OnApplicationQuit%s\n", GetLabel().c_str(), m_CancelQuit ? " (cancelling)" : "");
    if (m_CancelQuit)
    {
        // Undoes the request whoever made it, not just one from Update.
        if (InputManager* input = GetInputManager())
            input->SetQuitRequested(false);
    }
}
