#pragma once
// The values a coroutine yields to choose when it resumes. The engine
// recognises them by class: WaitForSeconds resumes after its seconds of game
// time (never before the next frame), WaitForFixedUpdate after the next
// fixed-time step, WaitForEndOfFrame at the end of the current frame.
//
// Thread: main thread only.

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
using Aotrun::Ref;

class CoroutineYieldBase : public System::Object
{
    KELTO_MANAGED_CLASS(CoroutineYieldBase, System::Object)
};

class WaitForSeconds final : public CoroutineYieldBase
{
    KELTO_MANAGED_CLASS(WaitForSeconds, CoroutineYieldBase)

    // Its only field: the engine reads it as the delay.
    KELTO_FIELD(internal, float, m_Seconds);

    KELTO_CTOR(public, (float seconds));
};

class WaitForFixedUpdate final : public CoroutineYieldBase
{
    KELTO_MANAGED_CLASS(WaitForFixedUpdate, CoroutineYieldBase)
};

class WaitForEndOfFrame final : public CoroutineYieldBase
{
    KELTO_MANAGED_CLASS(WaitForEndOfFrame, CoroutineYieldBase)
};
} // namespace KeltoEngine
