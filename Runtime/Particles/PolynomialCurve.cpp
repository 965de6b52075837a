/*
 * Turns animation curves into cubic segments, integrates them in closed form once or twice, and
 * finds real roots of quadratics and cubics. A build function writes the value form; Integrate or
 * DoubleIntegrate then rewrites the coefficients in place, so each may run just once per build,
 * and the Evaluate function used must match the form. Running sums kept at segment starts let an
 * integral be read at a time without adding up the segments before it.
 */
#include "Runtime/Particles/PolynomialCurve.h"

#include <cmath>
#include <cstring>

void PolySegment::Scale(float scale)
{
    a *= scale;
    b *= scale;
    c *= scale;
    d *= scale;
}

// x^3 integrates to x^4 / 4, and so on down. One factor x is left out of the coefficients and put
// back by EvaluateIntegrated, which is why d stays as it is.
void PolySegment::DivideForIntegral()
{
    a /= 4.0f;
    b /= 3.0f;
    c /= 2.0f;
}

// Integrating x^3, x^2, x and 1 twice gives x^5 / 20, x^4 / 12, x^3 / 6 and x^2 / 2. The common
// x^2 is left out here, so callers multiply Evaluate(x) by x * x.
void PolySegment::DivideForDoubleIntegral()
{
    a /= 20.0f;
    b /= 12.0f;
    c /= 6.0f;
    d *= 0.5f;
}

// Needs undivided coefficients, so it has to run before either Divide function. With a, b, c, d =
// 4, 3, 2, 1 and length 1 each term gives 1 and the result is 4.
float PolySegment::IntegralOver(float length) const
{
    return length * (d + length * (c / 2.0f + length * (b / 3.0f + length * a / 4.0f)));
}

PolySegment SegmentFromKeys(const AnimationCurve& curve, int i)
{
    AnimationCurve::Cache cache;
    curve.CalculateCacheData(cache, i, i + 1, 0.0f);
    return PolySegment{cache.coeff[0], cache.coeff[1], cache.coeff[2], cache.coeff[3]};
}

void TwoSegmentPolyCurve::Integrate()
{
    segments[0].DivideForIntegral();
    segments[1].DivideForIntegral();
}

float TwoSegmentPolyCurve::EvaluateIntegrated(float t) const
{
    // The time is split into the part spent in each segment: with splitTime 0.4, t = 0.7 gives u =
    // 0.4 and w = 0.3. Before the split w is 0 and the second segment adds nothing.
    const float u = t < splitTime ? t : splitTime;
    const float w = t - splitTime > 0.0f ? t - splitTime : 0.0f;
    return segments[0].EvaluateIntegrated(u) + segments[1].EvaluateIntegrated(w);
}

void TwoSegmentPolyCurve::DoubleIntegrate()
{
    // Taken while segment 0 is still in value form; after the division below it would be wrong.
    integralAtSplit = segments[0].IntegralOver(splitTime);
    segments[0].DivideForDoubleIntegral();
    segments[1].DivideForDoubleIntegral();
}

float TwoSegmentPolyCurve::EvaluateDoubleIntegrated(float t) const
{
    const float u = t < splitTime ? t : splitTime;
    const float w = t - splitTime > 0.0f ? t - splitTime : 0.0f;
    // The first integral reached at the split keeps acting for the time w after it. For a constant
    // 1 split at 0.5, t = 1 gives 0.25 + 0.125 + 0.125 = 0.5, which is t^2 / 2.
    return w * integralAtSplit + u * u * segments[0].Evaluate(u) + w * w * segments[1].Evaluate(w);
}

int SegmentedPolyCurve::FindSegment(float t) const
{
    for (int i = 0; i < segmentCount; ++i)
    {
        // A time equal to an end belongs to the segment that ends there, not to the next one.
        if (timeValue[i] >= t)
            return i;
    }
    return -1;
}

float SegmentedPolyCurve::Evaluate(float t) const
{
    int i = FindSegment(t);
    if (i < 0)
        i = segmentCount - 1;
    return segments[i].Evaluate(t - SegmentStart(i));
}

void SegmentedPolyCurve::Integrate()
{
    float sum = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        // Stored before this segment is added, so entry i covers the segments before i. The
        // divisions wait until the sums are done, because IntegralOver reads the value form.
        integrationCache[i] = sum;
        sum += segments[i].IntegralOver(timeValue[i] - SegmentStart(i));
    }
    for (int i = 0; i < segmentCount; ++i)
        segments[i].DivideForIntegral();
}

float SegmentedPolyCurve::EvaluateIntegrated(float t) const
{
    const int i = FindSegment(t);
    if (i < 0)
        return 1.0f;
    return integrationCache[i] + segments[i].EvaluateIntegrated(t - SegmentStart(i));
}

void SegmentedPolyCurve::DoubleIntegrate()
{
    // Fills integrationCache, which the second sum below reads as the first integral at each
    // segment's start.
    Integrate();
    // Integrate divided by 4, 3 and 2; the double-integral form wants 20, 12, 6 and 2.
    for (int i = 0; i < segmentCount; ++i)
    {
        PolySegment& s = segments[i];
        s.a /= 5.0f;
        s.b /= 4.0f;
        s.c /= 3.0f;
        s.d *= 0.5f;
    }
    float sum = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        doubleIntegrationCache[i] = sum;
        float length = timeValue[i] - SegmentStart(i);
        // A first key before time 0 ends its constant segment before it starts; such a length
        // counts as 0 here and adds nothing to the sum.
        if (length < 0.0f)
            length = 0.0f;
        sum += length * integrationCache[i] + length * length * segments[i].Evaluate(length);
    }
}

float SegmentedPolyCurve::EvaluateDoubleIntegrated(float t) const
{
    const int i = FindSegment(t);
    if (i < 0)
        return 1.0f;
    const float x = t - SegmentStart(i);
    return doubleIntegrationCache[i] + x * integrationCache[i] + x * x * segments[i].Evaluate(x);
}

int CountPolynomialSegments(const AnimationCurve& curve)
{
    const int keys = curve.GetKeyCount();
    if (keys <= 1)
        return 1;
    // Keys at 0.2, 0.5 and 0.8 need two cubics and a constant at each end, so 4. The exact
    // comparisons match those in BuildPolynomial; both must change together, or its capacity check
    // would no longer fit what it writes.
    return keys - 1 + (curve.GetKey(0).time != 0.0f ? 1 : 0) + (curve.GetKey(keys - 1).time != 1.0f ? 1 : 0);
}

bool IsOptimizable(const AnimationCurve& curve)
{
    const int keys = curve.GetKeyCount();
    if (keys <= 1)
        return true;
    if (keys > 3)
        return false;
    return std::fabs(curve.GetKey(0).time) < 1e-4f && std::fabs(curve.GetKey(keys - 1).time - 1.0f) < 1e-4f;
}

bool BuildOptimized(TwoSegmentPolyCurve& poly, const AnimationCurve& curve, float scale)
{
    if (!IsOptimizable(curve))
        return false;
    // Zero coefficients make a curve without keys evaluate to 0.
    std::memset(poly.segments, 0, sizeof poly.segments);
    poly.splitTime = 1.0f;
    poly.integralAtSplit = 0.0f;
    const int keys = curve.GetKeyCount();
    if (keys == 0)
        return true;
    if (keys == 1)
    {
        poly.segments[0].d = poly.segments[1].d = curve.GetKey(0).value * scale;
        return true;
    }
    poly.segments[0] = SegmentFromKeys(curve, 0);
    // With two keys the split stays at 1, so the copied second segment matters just for times
    // beyond 1, where it starts again from its own time 0.
    if (keys == 3)
    {
        poly.segments[1] = SegmentFromKeys(curve, 1);
        poly.splitTime = curve.GetKey(1).time;
    }
    else
        poly.segments[1] = poly.segments[0];
    poly.segments[0].Scale(scale);
    poly.segments[1].Scale(scale);
    return true;
}

bool BuildPolynomial(SegmentedPolyCurve& poly, const AnimationCurve& curve, float scale)
{
    std::memset(&poly, 0, sizeof poly);
    poly.segmentCount = 1;
    // An end slightly above 1 lets FindSegment still find the last segment for t = 1 and for times
    // rounded just past it.
    poly.timeValue[0] = 1.01f;
    const int keys = curve.GetKeyCount();
    if (keys == 0)
        return true;
    if (keys == 1)
    {
        poly.segments[0].d = curve.GetKey(0).value * scale;
        return true;
    }
    // On this failure poly is already reset to a single zero segment, whereas BuildOptimized
    // leaves its target untouched.
    if (CountPolynomialSegments(curve) > SegmentedPolyCurve::kMaxSegments)
        return false; // callers refuse such curves first; never write past the table

    int n = 0;
    if (curve.GetKey(0).time != 0.0f)
    {
        poly.segments[n].d = curve.GetKey(0).value;
        poly.timeValue[n] = curve.GetKey(0).time;
        ++n;
    }
    for (int i = 0; i + 1 < keys; ++i)
    {
        poly.segments[n] = SegmentFromKeys(curve, i);
        poly.timeValue[n] = curve.GetKey(i + 1).time;
        ++n;
    }
    if (curve.GetKey(keys - 1).time != 1.0f)
    {
        poly.segments[n].d = curve.GetKey(keys - 1).value;
        ++n;
    }
    // Replaces the end of whichever segment came last. Keys at 0.2 and 0.6 give the ends 0.2, 0.6
    // and 1.01.
    poly.timeValue[n - 1] = 1.01f;
    poly.segmentCount = n;
    for (int i = 0; i < n; ++i)
        poly.segments[i].Scale(scale);
    return true;
}

int QuadraticPolynomialRoots(float a, float b, float c, float roots[2])
{
    // Dividing by a tiny a would blow up, so the equation is solved as linear, or reported as
    // having no roots when b is tiny too.
    if (std::fabs(a) < 1e-5f)
    {
        if (std::fabs(b) > 1e-5f)
        {
            roots[0] = -c / b;
            return 1;
        }
        return 0;
    }
    const float disc = b * b - 4.0f * a * c;
    // A discriminant of exactly 0 passes and reports the double root twice, with a count of 2.
    if (disc < 0.0f)
        return 0;
    const float root = std::sqrt(disc);
    roots[0] = (root - b) * 0.5f / a;
    roots[1] = (-root - b) * 0.5f / a;
    return 2;
}

int CubicPolynomialRoots(float a, float b, float c, float d, float roots[3])
{
    if (std::fabs(a) < 1e-4f)
        return QuadraticPolynomialRoots(b, c, d, roots);

    // With x = y - f the cubic becomes y^3 + 3 g y + 2 q = 0, and the sign of g^3 + q^2 tells one
    // real root from three. Doubles limit the cancellation in these differences.
    const double da = a, db = b, dc = c, dd = d;
    const double f = db / (3.0 * da);
    const double g = dc / (3.0 * da) - f * f;
    const double h = g * g * g;
    const double q = dd / (2.0 * da) + f * f * f - dc * f / (2.0 * da);
    double root;
    if (h + q * q >= 0.0)
    {
        // Either cube root of Cardano's pair gives the same root; take the
        // one away from zero (sqrt - q cancels to 0 for x^3 + 1, and g / l
        // would then be 0 / 0).
        const double rootOfSum = std::sqrt(h + q * q);
        const double s = q > 0.0 ? -rootOfSum - q : rootOfSum - q;
        const double l = std::cbrt(s);
        if (l == 0.0)
        {
            roots[0] = float(-f);
            return 1; // a triple root
        }
        root = l - f - g / l;
    }
    else
    {
        // Here g is negative and |q| < m, so acos gets a valid argument. For x^3 - x, cm - g / cm
        // is 1.1547 and cos(pi / 6) is 0.8660, giving the root 1.
        const double m = std::sqrt(-h);
        const double angle = std::acos(-q / m);
        const double cm = std::cbrt(m);
        root = (cm - g / cm) * std::cos(angle / 3.0) - f;
    }
    roots[0] = float(root);

    // Deflate by the root found and solve the quadratic rest.
    const float r = roots[0];
    // Synthetic division by (x - r), dropping the remainder. For x^3 - x and r = 1 this leaves x^2
    // + x, whose roots 0 and -1 go into the slots after the first.
    const float qa = a;
    const float qb = r * a + b;
    const float qc = r * b + c + r * r * a;
    return QuadraticPolynomialRoots(qa, qb, qc, roots + 1) == 2 ? 3 : 1; // qa is at least 1e-4 here
}
