#pragma once
// The class list of the player runtime (see Runtime/Objects/ClassList.h): the
// classes of the player library above the scripting bridge, registered at
// start-up after the scripting bridge's list.

void RegisterPlayerClasses();
