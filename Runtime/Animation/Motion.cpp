#include "Runtime/Animation/Motion.h"

KELTO_IMPLEMENT_OBJECT(Motion)

Motion::Motion(MemLabel label, ObjectCreationMode mode) : NamedObject(label, mode), m_UserList(this) {}

// The user list detaches every link as it goes.
Motion::~Motion() = default;

void Motion::AddMotionDependency(UserList& dependencies) { m_UserList.AddDependency(dependencies); }

void Motion::NotifyUsers(const MessageIdentifier& message) { m_UserList.SendNotification(message); }
