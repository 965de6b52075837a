/*
 * Keeps scheduled routines in a doubly linked list and resumes each one when its wait is met. Tick
 * picks the tasks that are due and clears the met wait; Step then advances the enumerator once and
 * turns the yielded value into the next wait. Step reads the frame and time that Tick stored
 * first, and hands an ended routine to Unlink.
 */
#include "Game/SceneUtilities/Behaviours/RoutineScheduler.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Type.h"

#include <string>

namespace Game
{
void RoutineTask::ctor()
{
    waitFrame = -1;
    waitTime = -1.0f;
}

Ref<RoutineTask> RoutineScheduler::Add(Ref<System::Collections::IEnumerator> routine)
{
    if (!routine)
        return nullptr;
    Ref<RoutineTask> task = New<RoutineTask>();
    task->routine = routine;
    if (head)
    {
        task->next = head;
        head->prev = task;
    }
    head = task;
    return task;
}

void RoutineScheduler::Clear() { head = nullptr; }

bool RoutineScheduler::HasTasks() { return head != nullptr; }

void RoutineScheduler::Tick(int32_t frameNow, float timeNow)
{
    frame = frameNow;
    time = timeNow;
    Ref<RoutineTask> task = head;
    while (task)
    {
        // Noted before the step, since Unlink nulls the links of a task that ends.
        Ref<RoutineTask> following = task->next;
        if (task->hasFrameWait && frame >= task->waitFrame)
        {
            // The wait is cleared before Step because Step may set a new one of the same kind,
            // which clearing afterwards would lose.
            task->hasFrameWait = false;
            task->waitFrame = -1;
            Step(task);
        }
        else if (task->hasTimeWait && time >= task->waitTime)
        {
            task->hasTimeWait = false;
            task->waitTime = -1.0f;
            Step(task);
        }
        else if (task->waitTask && task->waitTask->done)
        {
            task->waitTask = nullptr;
            Step(task);
        }
        else if (!task->hasFrameWait && !task->hasTimeWait && !task->waitTask)
        {
            Step(task);
        }
        task = following;
    }
}

void RoutineScheduler::Step(const Ref<RoutineTask>& task)
{
    if (!task->routine->MoveNext())
    {
        task->done = true;
        // Waiting tasks hold their own reference in waitTask, so they can still read done after
        // this task has left the list.
        Unlink(task);
        return;
    }
    Ref<System::Object> value = task->routine->get_Current();
    // A null yielded at frame 10 makes the task due at frame 11.
    if (!value)
        value = BoxValue(int32_t(1));
    // The class must match exactly: a boxed double, for example, ends in the error branch.
    const RtClass* type = value->GetRtClass();
    if (type == ClassOf<int32_t>())
    {
        task->waitFrame = Unbox<int32_t>(value.Get()) + frame;
        task->hasFrameWait = true;
    }
    else if (type == ClassOf<float>())
    {
        task->waitTime = Unbox<float>(value.Get()) + time;
        task->hasTimeWait = true;
    }
    else if (type == ClassOf<RoutineTask>())
    {
        task->waitTask = Cast<RoutineTask>(value);
    }
    else
    {
        const std::string text = std::string(UnsupportedYieldMessage) + value->GetType()->get_FullName()->ToUtf8();
        // The task stays linked with no wait set, so a later Tick steps it again.
        Raise<System::ArgumentException>(text.c_str());
    }
}

void RoutineScheduler::Unlink(const Ref<RoutineTask>& task)
{
    if (task == head)
    {
        head = task->next;
        // The new head has nothing before it.
        if (head)
            head->prev = nullptr;
    }
    else if (task->next)
    {
        task->prev->next = task->next;
        task->next->prev = task->prev;
    }
    else if (task->prev)
    {
        task->prev->next = nullptr;
    }
    task->prev = nullptr;
    task->next = nullptr;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::RoutineTask, "Assembly-CSharp", "Game", "RoutineTask") {}
KELTO_REGISTER_CLASS(Game::RoutineScheduler, "Assembly-CSharp", "Game", "RoutineScheduler") {}
