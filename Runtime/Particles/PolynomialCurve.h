#pragma once
// The polynomial forms of a particle curve: piecewise cubics that the
// per-particle loops evaluate without the keyframe search, and that integrate
// in closed form (particle motion from velocity and force curves, and the
// ranges the bounds need).
//
// Each form is first built in its value form from an AnimationCurve; Integrate
// or DoubleIntegrate turn it in place into the single- or double-integral
// form, after which only the matching Evaluate* reads it. Plain values, no
// memory of their own; any thread may read a built form.

#include "Runtime/Core/Math/AnimationCurve.h"

#include <cstdint>

// a x^3 + b x^2 + c x + d in segment-local time x.
struct PolySegment
{
    float a, b, c, d;

    float Evaluate(float x) const { return d + x * (c + x * (b + x * a)); }
    // The form after Integrate: x (d + x (c + x (b + x a))).
    float EvaluateIntegrated(float x) const { return x * Evaluate(x); }
    // The four coefficients times scale.
    void Scale(float scale);
    // a / 4, b / 3, c / 2: the value form becomes the integral form.
    void DivideForIntegral();
    // a / 20, b / 12, c / 6, d / 2: the value form becomes the double-integral form.
    void DivideForDoubleIntegral();
    // The single integral over [0, length] of the value form.
    float IntegralOver(float length) const;
};

// Coefficients of the Hermite segment between keys i and i + 1 of curve, in
// time measured from key i (stepped keys give a constant segment).
PolySegment SegmentFromKeys(const AnimationCurve& curve, int i);

// Two cubics: the first on [0, splitTime] at t, the second beyond at
// t - splitTime. Holds a curve of at most three keys spanning [0, 1].
struct TwoSegmentPolyCurve
{
    PolySegment segments[2];
    float splitTime;
    float integralAtSplit; // double-integral form only

    float Evaluate(float t) const
    {
        return splitTime < t ? segments[1].Evaluate(t - splitTime) : segments[0].Evaluate(t);
    }
    void Integrate();
    float EvaluateIntegrated(float t) const;
    void DoubleIntegrate();
    float EvaluateDoubleIntegrated(float t) const;
};

// Up to eight cubics on consecutive time ranges, the last ending at 1.01;
// curves whose keys do not reach 0 or 1 get constant end segments.
struct SegmentedPolyCurve
{
    static constexpr int kMaxSegments = 8;

    PolySegment segments[kMaxSegments];
    float integrationCache[kMaxSegments];       // single integral at each segment's start
    float doubleIntegrationCache[kMaxSegments]; // double integral at each segment's start
    float timeValue[kMaxSegments];              // end time of each segment
    int32_t segmentCount;

    // The value form at t (the last segment continues beyond its end).
    float Evaluate(float t) const;
    void Integrate();
    // 1.0 beyond the last end time.
    float EvaluateIntegrated(float t) const;
    void DoubleIntegrate();
    // 1.0 beyond the last end time.
    float EvaluateDoubleIntegrated(float t) const;

    float SegmentStart(int i) const { return i == 0 ? 0.0f : timeValue[i - 1]; }
    // The segment holding t: the first whose end is at or above t; -1 beyond the last.
    int FindSegment(float t) const;
};

// How many segments BuildPolynomial needs for curve (1 for 0 or 1 key).
int CountPolynomialSegments(const AnimationCurve& curve);
// True for 0 or 1 key, and for 2 or 3 keys whose first time is within 1e-4
// of 0 and last within 1e-4 of 1.
bool IsOptimizable(const AnimationCurve& curve);
// The two-segment form of curve times scale; false (poly untouched) when
// IsOptimizable fails.
bool BuildOptimized(TwoSegmentPolyCurve& poly, const AnimationCurve& curve, float scale);
// The segmented form of curve times scale. The curve must need at most eight
// segments (CountPolynomialSegments); MinMaxCurve refuses the others when set.
bool BuildPolynomial(SegmentedPolyCurve& poly, const AnimationCurve& curve, float scale);

// Real roots of a x^3 + b x^2 + c x + d (count 0 to 3 written to roots).
int CubicPolynomialRoots(float a, float b, float c, float d, float roots[3]);
// Roots of a x^2 + b x + c; a and b count as zero below 1e-5.
int QuadraticPolynomialRoots(float a, float b, float c, float roots[2]);
