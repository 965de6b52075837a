/*
 * Stores GUI input events in arrival order in a single global queue that exists between its create
 * and destroy calls.
 */
#include "Runtime/IMGUI/InputEventQueue.h"

#include <memory>

namespace
{
std::unique_ptr<InputEventQueue> s_InputEventQueue;
constexpr int32_t kQueueIgnoreType = 11;
} // namespace

void InputEventQueue::Enqueue(const InputEvent& event)
{
    if (event.type != kQueueIgnoreType)
        m_Events.push_back(event);
}

bool InputEventQueue::Pop(InputEvent& out)
{
    if (m_Events.empty())
        return false;
    out = m_Events.front();
    m_Events.pop_front();
    return true;
}

// After a removal the next event has the same index: removing 1 of 0, 1, 2 puts the old 2 at 1.
void InputEventQueue::Remove(size_t index)
{
    if (index < m_Events.size())
        m_Events.erase(m_Events.begin() + static_cast<std::ptrdiff_t>(index));
}

InputEventQueue* GetInputEventQueue() { return s_InputEventQueue.get(); }

void CreateInputEventQueue() { s_InputEventQueue = std::make_unique<InputEventQueue>(); }

void DestroyInputEventQueue() { s_InputEventQueue.reset(); }
