#pragma once
// What rendering tests and the tests of the areas above share: the object
// model started with messages built and the class lists up to the rendering
// core (plus the caller's own), and its shutdown. Main thread.

// registerMoreClasses (may be null) runs after the rendering class list and
// before RegisterAllClasses: test classes and the lists of higher areas.
void StartRenderingEngine(void (*registerMoreClasses)());
// Destroys every object left, then undoes the start in reverse.
void StopRenderingEngine();

class Mesh;
// A runtime mesh of one triangle (-h, -h, 0), (h, -h, 0), (0, h, 0).
Mesh* NewTestTriangleMesh(float halfSize = 1.0f);
