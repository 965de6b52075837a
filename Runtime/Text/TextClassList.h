#pragma once
// The text area's class list (Font), called from the start-up lists of the
// player and the data builder after the lists of the areas below it.

void RegisterTextClasses();
