#pragma once
// Two-dimensional gradient noise: the improved noise of Perlin (2002) over
// its reference permutation, evaluated at (|x|, |y|, 0). Zero at integer
// coordinates, symmetric in the sign of each coordinate, about [-1, 1].
// Non-finite input gives 0. Used for wind turbulence by particles and terrain.
//
// Thread: any (pure function).

float GradientNoise2D(float x, float y);
