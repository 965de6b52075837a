#pragma once
// Motion (class 207, abstract): the base of everything an animator state can
// play. It adds to a named asset the list of objects that depend on it, so
// that a change of the motion reaches them as "OnDidModifyMotion"
// (controllers then drop their cached bindings). A destroyed motion first
// detaches every link, so no user keeps a dangling entry.
//
// Main thread.

#include "Runtime/Managers/UserList.h"

#include "Runtime/Objects/NamedObject.h"

struct MessageIdentifier;

class Motion : public NamedObject
{
    KELTO_DECLARE_OBJECT(Motion, NamedObject)

    Motion(MemLabel label, ObjectCreationMode mode);
    ~Motion() override = 0;

    // Links the given list (a controller's dependency list) and this
    // motion's user list both ways.
    void AddMotionDependency(UserList& dependencies);
    // Sends the message to every entry of the user list, last first.
    void NotifyUsers(const MessageIdentifier& message);

    UserList& GetUserList() { return m_UserList; }

private:
    UserList m_UserList;
};
