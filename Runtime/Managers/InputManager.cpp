/*
 * Collects key, mouse and joystick reports and turns them once a frame into the values that axis
 * and button queries read. ReadFrameInput combines the joysticks and steps every axis; queries
 * then scan the axes by name; FinishFrameInput drops what belongs to that frame alone. Reports
 * must arrive before ReadFrameInput to affect that frame's axis values. Held keys and joystick
 * readings last across frames until a new report or ClearInputState changes them.
 */
#include "Runtime/Managers/InputManager.h"

#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include <cmath>

namespace
{
// Meta flag of the stored axis list; the player does not interpret it.
constexpr uint32_t kMetaSetting = 0x800;

struct DefaultAxis
{
    const char* name;
    int32_t type;
    const char* positive; // key names; "" for none
    const char* negative;
    const char* altPositive;
    const char* altNegative;
    int32_t axis;
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
    bool invert;
};

// Keys and mouse buttons, the mouse, the joysticks, then the UI's submit and
// cancel buttons.
constexpr DefaultAxis kDefaultAxes[] = {
    {"Horizontal", 0, "right", "left", "d", "a", 0, 3.0f, 0.001f, 3.0f, true, false},
    {"Vertical", 0, "up", "down", "w", "s", 0, 3.0f, 0.001f, 3.0f, true, false},
    {"Fire1", 0, "left ctrl", "", "mouse 0", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Fire2", 0, "left alt", "", "mouse 1", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Fire3", 0, "left cmd", "", "mouse 2", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Jump", 0, "space", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Mouse X", 1, "", "", "", "", 0, 0.0f, 0.0f, 0.1f, false, false},
    {"Mouse Y", 1, "", "", "", "", 1, 0.0f, 0.0f, 0.1f, false, false},
    {"Mouse ScrollWheel", 1, "", "", "", "", 2, 0.0f, 0.0f, 0.1f, false, false},
    {"Horizontal", 2, "", "", "", "", 0, 0.0f, 0.19f, 1.0f, false, false},
    {"Vertical", 2, "", "", "", "", 1, 0.0f, 0.19f, 1.0f, false, true},
    {"Fire1", 0, "joystick button 0", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Fire2", 0, "joystick button 1", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Fire3", 0, "joystick button 2", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Jump", 0, "joystick button 3", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Submit", 0, "return", "", "joystick button 0", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Submit", 0, "enter", "", "space", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Cancel", 0, "escape", "", "joystick button 1", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
};

// joyNum is not in the row and keeps its default of 0, so the default joystick axes read the
// combined row.
InputAxis MakeAxis(const DefaultAxis& row)
{
    InputAxis axis;
    axis.m_Name = row.name;
    axis.type = row.type;
    axis.positiveButton = StringToKeyCode(row.positive);
    axis.negativeButton = StringToKeyCode(row.negative);
    axis.altPositiveButton = StringToKeyCode(row.altPositive);
    axis.altNegativeButton = StringToKeyCode(row.altNegative);
    axis.axis = row.axis;
    axis.gravity = row.gravity;
    axis.dead = row.dead;
    axis.sensitivity = row.sensitivity;
    axis.snap = row.snap;
    axis.invert = row.invert;
    return axis;
}

// Row 0, the combined row, counts as a valid slot.
bool IsJoystickSlot(int32_t joyNum, int32_t axis)
{
    return joyNum >= 0 && joyNum < InputManager::kJoystickRowCount && axis >= 0 &&
           axis < InputManager::kJoystickAxisCount;
}

// Of the axes of that name, the reading of largest magnitude; the first wins a
// tie, and a name no axis has reads 0.
template<class Reading>
float StrongestReading(const std::vector<InputAxis>& axes, std::string_view name, Reading&& reading)
{
    float result = 0.0f;
    for (const InputAxis& axis : axes)
    {
        if (axis.m_Name.size() != name.size() || axis.m_Name != name)
            continue;
        const float candidate = reading(axis);
        // Magnitudes are compared but the signed reading is kept: 0.4 from the keys and -0.7 from
        // a joystick give -0.7.
        if (std::fabs(candidate) > std::fabs(result))
            result = candidate;
    }
    return result;
}
} // namespace

KELTO_IMPLEMENT_OBJECT(InputManager)

InputManager* GetInputManager()
{
    return static_cast<InputManager*>(GetManagerFromContext(ManagerContext::kInputManager));
}

InputManager::InputManager(MemLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    MakeDefaultAxes();
}

InputManager::~InputManager() = default;

void InputManager::InitializeClass() { BuildKeyNameTables(); }

void InputManager::CheckConsistency()
{
    Super::CheckConsistency();
    ClearInputState();
}

void InputManager::ResetToDefaults()
{
    Super::ResetToDefaults();
    // MakeDefaultAxes appends, so without this the 18 defaults would be added behind the existing
    // axes.
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefaultAxes();
}

// Only the axis list is stored; key, mouse and joystick state lives at run time alone.
template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // No references to visit.
    if constexpr (TransferFunction::IsRemapping())
        return;
    transfer.Transfer(m_Axes, "m_Axes", kMetaSetting);
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(InputManager)

void InputManager::MakeDefaultAxes()
{
    for (const DefaultAxis& row : kDefaultAxes)
        m_Axes.push_back(MakeAxis(row));
}

float InputManager::GetAxis(std::string_view name) const
{
    return StrongestReading(m_Axes, name, [](const InputAxis& axis) { return axis.value; });
}

float InputManager::GetAxisRaw(std::string_view name) const
{
    return StrongestReading(m_Axes, name, [](const InputAxis& axis) { return axis.GetRawReading(); });
}

// Stops at the first axis that has the name and satisfies the query. Several axes can share a
// name, so a miss on one moves on to the next: "Jump" is tried for the space key and then for the
// joystick button.
template<class Query>
bool InputManager::AnyAxisNamed(std::string_view name, Query&& query) const
{
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.m_Name.size() == name.size() && axis.m_Name == name && query(axis))
            return true;
    }
    return false;
}

bool InputManager::GetButton(std::string_view name) const
{
    // Axes of every type count here, while GetButtonDown and GetButtonUp look at key axes only.
    return AnyAxisNamed(name, [&](const InputAxis& axis) { return axis.IsAnyButtonHeld(*this); });
}

bool InputManager::GetButtonDown(std::string_view name) const
{
    return AnyAxisNamed(name, [&](const InputAxis& axis) {
        // Reads the set of this frame's presses, so the answer holds until EndFrame clears it. An
        // unused button has code 0, which ReportKey refuses to set and which therefore never
        // matches.
        return axis.type == InputAxis::kKeyOrButton &&
               (m_KeysDown.Test(axis.positiveButton) || m_KeysDown.Test(axis.negativeButton) ||
                m_KeysDown.Test(axis.altPositiveButton) || m_KeysDown.Test(axis.altNegativeButton));
    });
}

bool InputManager::GetButtonUp(std::string_view name) const
{
    return AnyAxisNamed(name, [&](const InputAxis& axis) {
        return axis.type == InputAxis::kKeyOrButton &&
               (m_KeysUp.Test(axis.positiveButton) || m_KeysUp.Test(axis.negativeButton) ||
                m_KeysUp.Test(axis.altPositiveButton) || m_KeysUp.Test(axis.altNegativeButton));
    });
}

bool InputManager::GetAnyKey() const { return m_KeysHeld.Any() || m_KeysDown.Any(); }

// Turns key states into edges: a press or release is recorded only when the held state changes. A
// press and release in the same frame leave both edges set and the key not held, which is why held
// queries also look at the presses.
void InputManager::ReportKey(int32_t code, bool down)
{
    // Code 0 means no key; if it could be set, every axis with an empty button slot would read as
    // pressed.
    if (code < 1 || code >= kKeyCodeCount)
        return;
    if (down)
    {
        // Repeated down reports for a held key do not count as new presses.
        if (!m_KeysHeld.Test(code))
            m_KeysDown.Set(code);
        m_KeysHeld.Set(code);
    }
    else
    {
        // A release without a known press is ignored, such as one that follows ClearInputState.
        if (m_KeysHeld.Test(code))
            m_KeysUp.Set(code);
        m_KeysHeld.Reset(code);
    }
}

// The reading stays until it is replaced, since EndFrame leaves it alone. A value written to row 0
// lasts only until ProcessFrame rebuilds that row.
void InputManager::SetJoystickAxis(int32_t joyNum, int32_t axis, float value)
{
    if (IsJoystickSlot(joyNum, axis))
        m_JoystickAxes[joyNum][axis] = value;
}

float InputManager::GetJoystickAxis(int32_t joyNum, int32_t axis) const
{
    // StepJoystick passes the axis's stored numbers unchecked; those out of range read as a
    // centred stick.
    return IsJoystickSlot(joyNum, axis) ? m_JoystickAxes[joyNum][axis] : 0.0f;
}

void InputManager::ReadFrameInput(bool isPlaying)
{
    if (isPlaying)
        ProcessFrame();
    // Taken even when not playing, because FinishFrameInput compares against it. A request raised
    // after this point clears at the end of the frame; if it stays raised, the next frame records
    // true here and does not clear again.
    m_ClearInputRequestAtRead = m_ClearInputRequest;
}

void InputManager::FinishFrameInput()
{
    // Runs whether or not a clear follows, and is the step that empties the input string, which
    // ClearInputState leaves alone.
    EndFrame();
    // Only a request made during this frame clears: one that was already
    // standing when the frame read its input has been served.
    if (m_ClearInputRequest && !m_ClearInputRequestAtRead)
        ClearInputState();
}

// The combined row has to be complete before any axis steps, because axes with joyNum 0 read it.
void InputManager::ProcessFrame()
{
    // Row 0 takes, per axis, the reading of largest magnitude; the lowest
    // joystick number wins a tie.
    float* combined = m_JoystickAxes[0];
    // Zeroed first, or a large reading from an earlier frame would keep winning after the stick is
    // released. With 0.3 on joystick 1 and -0.8 on joystick 2 the row ends at -0.8.
    for (int32_t axis = 0; axis < kJoystickAxisCount; ++axis)
        combined[axis] = 0.0f;
    for (int32_t row = 1; row < kJoystickRowCount; ++row)
    {
        for (int32_t axis = 0; axis < kJoystickAxisCount; ++axis)
        {
            if (std::fabs(m_JoystickAxes[row][axis]) > std::fabs(combined[axis]))
                combined[axis] = m_JoystickAxes[row][axis];
        }
    }

    const TimeManager* time = GetTimeManager();
    // Without a time manager the delta is 0: key axes neither grow nor decay, while joystick and
    // mouse axes, which do not use it, still update.
    const float dt = time ? time->GetDeltaTime() : 0.0f;
    for (InputAxis& axis : m_Axes)
        axis.Step(*this, dt);
}

// Presses, releases, mouse deltas and typed text count for one frame; left in place, they would be
// seen again in the next.
void InputManager::EndFrame()
{
    m_KeysDown.Clear();
    m_KeysUp.Clear();
    m_MouseMotion = Vector2f(0.0f, 0.0f);
    m_MouseScrollDelta = Vector2f(0.0f, 0.0f);
    m_InputString.clear();
}

// Forgets held keys too, so a key that is still physically down counts as released until another
// down report arrives, which then registers as a new press.
void InputManager::ClearInputState()
{
    for (InputAxis& axis : m_Axes)
    {
        axis.value = 0.0f;
        axis.rawValue = 0.0f;
    }
    m_KeysHeld.Clear();
    m_KeysDown.Clear();
    m_KeysUp.Clear();
    for (float(&row)[kJoystickAxisCount] : m_JoystickAxes)
    {
        for (float& value : row)
            value = 0.0f;
    }
    m_MouseMotion = Vector2f(0.0f, 0.0f);
    m_MouseScrollDelta = Vector2f(0.0f, 0.0f);
}
