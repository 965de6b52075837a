#pragma once
// InputEventQueue: the process-wide first-in, first-out queue of GUI input
// events collected between frames. The platform's mouse emulation appends,
// the GUI manager dispatches once per frame (removing the events a control
// used), scripts may pop, and the player loop empties it at the end of every
// frame. Main thread only.

#include "Runtime/Managers/InputEvent.h"

#include <cstddef>
#include <deque>

class InputEventQueue
{
public:
    // Appends a copy unless the event's type is 11 (ignore).
    void Enqueue(const InputEvent& event);
    // False (out untouched) when empty; else moves the oldest event into out.
    bool Pop(InputEvent& out);
    size_t Count() const { return m_Events.size(); }
    // index < Count().
    const InputEvent& Get(size_t index) const { return m_Events[index]; }
    // Later events move up; an index out of range is ignored.
    void Remove(size_t index);
    void Clear() { m_Events.clear(); }

private:
    std::deque<InputEvent> m_Events;
};

// Created by the GUI manager's start-up and destroyed by its clean-up; null
// outside them.
InputEventQueue* GetInputEventQueue();
void CreateInputEventQueue();
void DestroyInputEventQueue();
