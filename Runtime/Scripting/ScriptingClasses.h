#pragma once
// The scripting area's class list (see Runtime/Objects/ClassList.h): the
// engine classes of Runtime/Scripting, registered at start-up after the
// object model's list.

void RegisterScriptingClasses();
