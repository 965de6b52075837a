#pragma once
// KeltoEngine.Touch and KeltoEngine.TouchPhase: one finger on the screen in
// the current frame, copied whole from the platform's touch record (40
// bytes, field for field).

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Math/Vector2.h"

#include <cstdint>

namespace KeltoEngine
{
KELTO_ENUM(TouchPhase, int32_t, Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4)

struct Touch
{
    KELTO_VALUE_STRUCT(Touch)
    KELTO_FIELD(private, int32_t, m_FingerId);
    KELTO_FIELD(private, Vector2, m_Position);
    KELTO_FIELD(private, Vector2, m_RawPosition);
    KELTO_FIELD(private, Vector2, m_PositionDelta);
    KELTO_FIELD(private, float, m_TimeDelta);
    KELTO_FIELD(private, int32_t, m_TapCount);
    KELTO_FIELD(private, TouchPhase, m_Phase);

public:
    int32_t get_fingerId() const { return m_FingerId; }
    Vector2 get_position() const { return m_Position; }
    Vector2 get_deltaPosition() const { return m_PositionDelta; }
    float get_deltaTime() const { return m_TimeDelta; }
    int32_t get_tapCount() const { return m_TapCount; }
    TouchPhase get_phase() const { return m_Phase; }
};

static_assert(sizeof(Touch) == 40, "the platform's touch record");
} // namespace KeltoEngine
KELTO_VALUE_TYPE(KeltoEngine::TouchPhase)
