#pragma once
// The class list of the player runtime's managers (see
// Runtime/Objects/ClassList.h): the time manager and the input manager,
// registered at start-up after the object model's and serialization's lists.

void RegisterPlayerManagerClasses();
