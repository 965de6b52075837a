#pragma once
// The animation classes' class list (motions and clips so far).
void RegisterAnimationClasses();
