// The per-particle hot paths of the module-based system against what a user
// would write instead: the velocity, force and limit-velocity updates over
// 100,000 particles against plain structure-of-arrays loops doing the same
// arithmetic (the same ages, seeds, xorshift draws, polynomials and blends);
// and the polynomial form of a curve against the keyframe evaluation of the
// same curve at the same (unsorted) times. The program ends with a table of
// time ratios (ours / peer).
#include "Runtime/Particles/Modules/CollisionModule.h"
#include "Runtime/Particles/Modules/ColorModule.h"
#include "Runtime/Particles/Modules/ForceModule.h"
#include "Runtime/Particles/Modules/SizeModule.h"
#include "Runtime/Particles/Modules/LimitVelocityModule.h"
#include "Runtime/Particles/Modules/VelocityModule.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/Benchmarks/UpdateBenchmarks.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr size_t kParticles = 100000;
// The time step of the force and collision updates, in seconds. The velocity, limit, colour and
// size loops take no step.
constexpr float kDt = 0.02f;

AnimationCurve BenchCurve(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    curve.Assign(keys.begin(), keys.end());
    return curve;
}

const AnimationCurve kRise = BenchCurve({Keyframe(0, 0, 0, 2), Keyframe(0.5f, 2, 1, 1), Keyframe(1, 1, -2, 0)});
const AnimationCurve kFall = BenchCurve({Keyframe(0, 1, 0, -1), Keyframe(1, -1, -1, 0)});

// The particles both sides work on: one engine buffer and the same values as
// plain arrays.
struct Particles
{
    // The module benchmarks work on buffer and the plain loops on the arrays below, so neither
    // side disturbs the other's values.
    ParticleBuffer buffer;
    std::vector<float> px, py, pz, vx, vy, vz, ax, ay, az, life, start;
    std::vector<uint32_t> seed;

    // The generator has a fixed seed, so each run of the program builds the same particles. The
    // order of the draws matters: adding or moving one changes the values of all that follow.
    Particles()
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        buffer.Resize(kParticles);
        for (auto* v : {&px, &py, &pz, &vx, &vy, &vz, &ax, &ay, &az, &life, &start})
            v->resize(kParticles);
        seed.resize(kParticles);
        for (size_t i = 0; i < kParticles; ++i)
        {
            // Start lifetimes lie between 1 and 5 and the remaining life between 0 and the start
            // lifetime. The normalized age computed in the loops therefore stays within 0 to 1,
            // and its division never meets a zero.
            start[i] = 1.0f + 4.0f * unit(rng);
            life[i] = start[i] * unit(rng);
            seed[i] = uint32_t(rng());
            vx[i] = unit(rng) * 10 - 5;
            vy[i] = unit(rng) * 10 - 5;
            vz[i] = unit(rng) * 10 - 5;
            // The animated velocity starts at zero on both sides. The plain positions are zero
            // too, since resize fills new floats with zero.
            ax[i] = ay[i] = az[i] = 0.0f;
            buffer.position[i] = kVector3fZero;
            buffer.velocity[i] = Vector3f(vx[i], vy[i], vz[i]);
            buffer.animatedVelocity[i] = kVector3fZero;
            buffer.lifetime[i] = life[i];
            buffer.startLifetime[i] = start[i];
            buffer.randomSeed[i] = seed[i];
        }
    }
};

// Built on first use and kept for the whole run. The benchmarks change these particles in place,
// so a later benchmark starts from what the earlier ones left behind.
Particles& Shared()
{
    static Particles particles;
    return particles;
}

// The peer's polynomial: the same two cubics and split.
struct PlainPoly
{
    float a0, b0, c0, d0, a1, b1, c1, d1, split;

    // Copies the coefficients out of the engine's curve, so the plain loops evaluate exactly the
    // same cubics without calling engine code.
    explicit PlainPoly(const TwoSegmentPolyCurve& p)
        : a0(p.segments[0].a), b0(p.segments[0].b), c0(p.segments[0].c), d0(p.segments[0].d), a1(p.segments[1].a),
          b1(p.segments[1].b), c1(p.segments[1].c), d1(p.segments[1].d), split(p.splitTime)
    {
    }
    float operator()(float t) const
    {
        // A time equal to the split still belongs to the first cubic. The second one takes its
        // time relative to the split: with split 0.5 and t 0.75, x is 0.25.
        if (split < t)
        {
            const float x = t - split;
            return d1 + x * (c1 + x * (b1 + x * a1));
        }
        // Nested multiplication: three multiplies and three adds give a*t^3 + b*t^2 + c*t + d.
        return d0 + t * (c0 + t * (b0 + t * a0));
    }
};

// Three draws of a xorshift seeded with s, as the peer writes it.
inline void PlainDraws(uint32_t s, float& r0, float& r1, float& r2)
{
    // Expands the seed into four state words, each made from the one before; the unsigned
    // arithmetic wraps modulo 2^32. A seed of 0 still works, because the added 1 gives y = 1 and z
    // = 1812433254, so the state is not all zero.
    uint32_t x = s, y = x * 1812433253u + 1u, z = y * 1812433253u + 1u, w = z * 1812433253u + 1u;
    float out[3];
    for (float& r : out)
    {
        // One xorshift step: the oldest word x is mixed into t, the others move down one place,
        // and the new w combines the old w with t. The shift must come after t has been taken from
        // x.
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        // Keeps the low 23 bits and scales them to 0 to 1, both ends included: a masked value of 0
        // gives 0 and the largest, 8388607, gives 1.
        r = float(w & 0x007FFFFFu) * 1.1920930376163766e-07f;
    }
    r0 = out[0];
    r1 = out[1];
    r2 = out[2];
}

// The first word of a xorshift seeded with s, in closed form.
inline uint32_t PlainFirstWord(uint32_t s)
{
    // Gives the word that the first round of PlainDraws produces, without computing y and z. With
    // m = 1812433253, the three seeding steps unroll to w = s*m^3 + m^2 + m + 1 modulo 2^32, which
    // are the two constants here. For s = 0, w is 1900727103 and u is 0. A change to the seeding
    // in PlainDraws needs new constants here.
    const uint32_t w = s * 1790253981u + 1900727103u, u = s ^ (s << 11);
    return w ^ (w >> 19) ^ u ^ (u >> 8);
}

// Used by the module benchmarks and by their plain peers, so both sides evaluate the same curves.
// The y axis takes the two curves in the opposite order.
void SetCurves(MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z)
{
    x.SetTwoCurves(2.0f, kFall, kRise);
    y.SetTwoCurves(1.0f, kRise, kFall);
    z.SetTwoCurves(-1.0f, kFall, kRise);
}

// The three blended values at age t with draws r, as plain code.
struct PlainAxes
{
    PlainPoly minX, maxX, minY, maxY, minZ, maxZ;

    // Takes the polynomials from curves that SetCurves has already filled. The loops build this
    // once before timing, so the copying is not measured.
    PlainAxes(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
        : minX(x.GetPolyMin()), maxX(x.GetPolyMax()), minY(y.GetPolyMin()), maxY(y.GetPolyMax()),
          minZ(z.GetPolyMin()), maxZ(z.GetPolyMax())
    {
    }
};

void VelocityOurs(benchmark::State& state)
{
    Particles& p = Shared();
    VelocityModule module;
    SetCurves(module.m_X, module.m_Y, module.m_Z);
    ParticleSystemSettings settings;
    ParticleSystemState system;
    // The module, settings and state are set up before this loop; the library times only what runs
    // inside it.
    for (auto _ : state)
    {
        UpdateVelocity(module, settings, system, p.buffer, 0, kParticles);
        // Passes the result's address to the library, which keeps the compiler from dropping the
        // update as unused work.
        benchmark::DoNotOptimize(p.buffer.animatedVelocity.data());
    }
    // Counts particles rather than passes, so the reported rate is particles per second.
    state.SetItemsProcessed(int64_t(state.iterations() * kParticles));
}

void VelocityPlain(benchmark::State& state)
{
    Particles& p = Shared();
    MinMaxCurve x, y, z;
    SetCurves(x, y, z);
    const PlainAxes axes(x, y, z);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kParticles; ++i)
        {
            // Normalized age: a particle with start lifetime 4 and 1 second left has age (4 - 1) /
            // 4 = 0.75.
            const float t = (p.start[i] - p.life[i]) / p.start[i];
            float r0, r1, r2;
            // The added constant gives this loop its own random sequence: the force loop adds
            // another one, so the same particle draws different blends there. The sum may wrap,
            // which is harmless for unsigned values.
            PlainDraws(p.seed[i] + 3774601268u, r0, r1, r2);
            // A draw of 0 takes the minimum curve and 1 the maximum; 0.25 mixes three quarters of
            // the first with one quarter of the second. The sum is added and not reset between
            // passes, so ax, ay and az keep changing, and LimitPlain reads them later.
            p.ax[i] += (1 - r0) * axes.minX(t) + r0 * axes.maxX(t);
            p.ay[i] += (1 - r1) * axes.minY(t) + r1 * axes.maxY(t);
            p.az[i] += (1 - r2) * axes.minZ(t) + r2 * axes.maxZ(t);
        }
        benchmark::DoNotOptimize(p.ax.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kParticles));
}

// Same shape as VelocityOurs, but the update also takes the time step and its result is read from
// the particles' own velocity.
void ForceOurs(benchmark::State& state)
{
    Particles& p = Shared();
    ForceModule module;
    SetCurves(module.m_X, module.m_Y, module.m_Z);
    ParticleSystemSettings settings;
    ParticleSystemState system;
    for (auto _ : state)
    {
        UpdateForce(module, settings, system, p.buffer, 0, kParticles, kDt);
        benchmark::DoNotOptimize(p.buffer.velocity.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kParticles));
}

void ForcePlain(benchmark::State& state)
{
    Particles& p = Shared();
    MinMaxCurve x, y, z;
    SetCurves(x, y, z);
    const PlainAxes axes(x, y, z);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kParticles; ++i)
        {
            const float t = (p.start[i] - p.life[i]) / p.start[i];
            float r0, r1, r2;
            PlainDraws(p.seed[i] + 306581307u, r0, r1, r2);
            // The blended force is scaled by the time step before it joins the velocity: a force
            // of 2 adds 0.04 per pass. As with ax, the change accumulates over the passes.
            p.vx[i] += ((1 - r0) * axes.minX(t) + r0 * axes.maxX(t)) * kDt;
            p.vy[i] += ((1 - r1) * axes.minY(t) + r1 * axes.maxY(t)) * kDt;
            p.vz[i] += ((1 - r2) * axes.minZ(t) + r2 * axes.maxZ(t)) * kDt;
        }
        benchmark::DoNotOptimize(p.vx.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kParticles));
}

void LimitOurs(benchmark::State& state)
{
    Particles& p = Shared();
    LimitVelocityModule module;
    // The limit is a random blend of two curves and the dampening one half; LimitPlain has to use
    // the same numbers for the comparison to hold.
    module.m_Magnitude.SetTwoCurves(4.0f, kFall, kRise);
    module.m_Dampen = 0.5f;
    ParticleSystemSettings settings;
    ParticleSystemState system;
    for (auto _ : state)
    {
        UpdateLimitVelocity(module, settings, system, p.buffer, 0, kParticles);
        benchmark::DoNotOptimize(p.buffer.velocity.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kParticles));
}

// Starts from the velocities that VelocityPlain and ForcePlain left in the shared arrays, if they
// ran before it, and writes the limited ones back.
void LimitPlain(benchmark::State& state)
{
    Particles& p = Shared();
    MinMaxCurve magnitude;
    magnitude.SetTwoCurves(4.0f, kFall, kRise);
    const PlainPoly lo(magnitude.GetPolyMin()), hi(magnitude.GetPolyMax());
    const float dampen = 0.5f;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kParticles; ++i)
        {
            // The limit applies to the whole motion, the particle's own velocity plus the animated
            // one.
            const float tx = p.vx[i] + p.ax[i], ty = p.vy[i] + p.ay[i], tz = p.vz[i] + p.az[i];
            const float speed = std::sqrt(tx * tx + ty * ty + tz * tz);
            // A nearly still particle has no usable direction. Zero here avoids dividing by a tiny
            // speed and makes the limited total zero.
            const float inverse = speed > 1e-5f ? 1.0f / speed : 0.0f;
            const float t = (p.start[i] - p.life[i]) / p.start[i];
            // One draw per particle is enough here, so the closed form replaces the full
            // generator.
            const float r = float(PlainFirstWord(p.seed[i] + 322376503u) & 0x007FFFFFu) * 1.1920930376163766e-07f;
            const float m = (1 - r) * lo(t) + r * hi(t);
            // Above the limit the speed moves only part of the way down: speed 10 with limit 4 and
            // dampening 0.5 gives 4 * 0.5 + 0.5 * 10 = 7. At or below the limit it stays
            // unchanged.
            const float limited = m < speed ? m * dampen + (1 - dampen) * speed : speed;
            // Scales the total to the limited speed, then takes the animated part off again,
            // because only the particle's own velocity is stored here.
            p.vx[i] = tx * inverse * limited - p.ax[i];
            p.vy[i] = ty * inverse * limited - p.ay[i];
            p.vz[i] = tz * inverse * limited - p.az[i];
        }
        benchmark::DoNotOptimize(p.vx.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kParticles));
}

// The fixed seed gives both curve benchmarks the same times. Their random order means that one
// lookup says nothing about where the next one falls.
std::vector<float> UnsortedTimes()
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> times(kParticles);
    for (float& t : times)
        t = unit(rng);
    return times;
}

void CurvePolynomial(benchmark::State& state)
{
    MinMaxCurve curve;
    curve.SetCurve(1.0f, kRise);
    const std::vector<float> times = UnsortedTimes();
    for (auto _ : state)
    {
        float sum = 0;
        // The evaluations are added up and the sum handed to the library, so that none of them can
        // be removed as unused.
        for (float t : times)
            sum += curve.GetPolyMax().Evaluate(t);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kParticles));
}

void CurveKeyframes(benchmark::State& state)
{
    // The same curve that CurvePolynomial evaluates, here through its keyframes.
    AnimationCurve curve = kRise;
    const std::vector<float> times = UnsortedTimes();
    for (auto _ : state)
    {
        float sum = 0;
        for (float t : times)
            sum += curve.Evaluate(t);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kParticles));
}
Gradient BenchGradient(Color32 a, Color32 b, Color32 c)
{
    Gradient g;
    // Must match the number of entries filled below. The middle key sits at 30000 of 65535, about
    // 0.46 of the way, so the two spans differ in length.
    g.m_NumColorKeys = 3;
    g.m_Keys[0] = a;
    g.m_Keys[1] = b;
    g.m_Keys[2] = c;
    g.m_ColorTimes[0] = 0;
    g.m_ColorTimes[1] = 30000;
    g.m_ColorTimes[2] = 65535;
    return g;
}

// Both colour benchmarks take their gradients from here. The two gradients differ in alpha as well
// as in colour, so all four channels have something to blend.
MinMaxGradient BenchColors()
{
    MinMaxGradient gradient;
    gradient.m_Mode = MinMaxGradientMode::TwoGradients;
    gradient.m_MaxGradient = BenchGradient(Color32(255, 0, 0, 255), Color32(0, 255, 0, 128), Color32(0, 0, 255, 0));
    gradient.m_MinGradient = BenchGradient(Color32(10, 20, 30, 255), Color32(200, 100, 0, 255), Color32(9, 9, 9, 9));
    return gradient;
}

void ColorOurs(benchmark::State& state)
{
    Particles& p = Shared();
    ColorModule module;
    module.m_Gradient = BenchColors();
    // Allocated and filled before timing. The passes reuse the array without setting it back to
    // this colour.
    std::vector<Color32> colors(kParticles, Color32(200, 150, 100, 255));
    for (auto _ : state)
    {
        ApplyColorOverLifetime(module, p.buffer, colors.data(), 0, kParticles);
        benchmark::DoNotOptimize(colors.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kParticles));
}

void ColorPlain(benchmark::State& state)
{
    Particles& p = Shared();
    const MinMaxGradient gradient = BenchColors();
    std::vector<uint32_t> colors(kParticles, Color32(200, 150, 100, 255).AsUInt32());
    for (auto _ : state)
    {
        // Prepared inside the timed loop, so each pass pays for it once, spread over 100,000
        // particles.
        MergedGradient max, min;
        PrepareOptimized(gradient, max, min);
        for (size_t i = 0; i < kParticles; ++i)
        {
            const float t = (p.start[i] - p.life[i]) / p.start[i];
            // Takes bits 15 to 22 of the word, the top eight of the 23 bits that the float draws
            // use, as a blend weight from 0 to 255. Masked bits of 0x400000 give weight 128, where
            // the float draw would be about 0.5.
            const uint32_t weight = (PlainFirstWord(p.seed[i] + 1494990940u) >> 15) & 0xFFu;
            // The product goes back into the array, so the next pass multiplies this result and
            // not the starting colour.
            colors[i] = MultiplyColor(colors[i], LerpColor(EvaluateOptimized(min, t), EvaluateOptimized(max, t), weight));
        }
        benchmark::DoNotOptimize(colors.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kParticles));
}

void SizeOurs(benchmark::State& state)
{
    Particles& p = Shared();
    SizeModule module;
    // SizePlain sets the same pair of curves, and both start from sizes of 1.
    module.m_Curve.SetTwoCurves(2.0f, kFall, kRise);
    std::vector<float> sizes(kParticles, 1.0f);
    for (auto _ : state)
    {
        ApplySizeOverLifetime(module, p.buffer, sizes.data(), 0, kParticles);
        benchmark::DoNotOptimize(sizes.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kParticles));
}

void SizePlain(benchmark::State& state)
{
    Particles& p = Shared();
    MinMaxCurve curve;
    curve.SetTwoCurves(2.0f, kFall, kRise);
    const PlainPoly lo(curve.GetPolyMin()), hi(curve.GetPolyMax());
    std::vector<float> sizes(kParticles, 1.0f);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kParticles; ++i)
        {
            const float t = (p.start[i] - p.life[i]) / p.start[i];
            const float r = float(PlainFirstWord(p.seed[i] + 2368504881u) & 0x007FFFFFu) * 1.1920930376163766e-07f;
            const float v = (1 - r) * lo(t) + r * hi(t);
            // A blend below zero counts as zero: -0.5 gives size 0, not a negative size. Since
            // sizes are multiplied in place, a size that reaches zero stays zero in later passes.
            sizes[i] *= v > 0.0f ? v : 0.0f;
        }
        benchmark::DoNotOptimize(sizes.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kParticles));
}

// Six planes around a box the particles fly in: most particles hit none.
const Vector4f kBenchPlanes[kMaxCollisionPlanes] = {
    Vector4f(0, 1, 0, 50), Vector4f(0, -1, 0, 50), Vector4f(1, 0, 0, 50),
    Vector4f(-1, 0, 0, 50), Vector4f(0, 0, 1, 50), Vector4f(0, 0, -1, 50)};

void CollisionOurs(benchmark::State& state)
{
    Particles& p = Shared();
    CollisionModule module;
    module.m_Enabled = true;
    module.m_ParticleRadius = 0.01f;
    ParticleSystemSettings settings;
    ParticleSystemState system;
    // The planes reach the update through the system state, not through the module.
    for (const Vector4f& plane : kBenchPlanes)
        system.collisionPlanes.push_back(plane);
    for (auto _ : state)
    {
        UpdateCollision(module, settings, system, p.buffer, 0, kDt);
        benchmark::DoNotOptimize(p.buffer.position.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kParticles));
}

void CollisionPlain(benchmark::State& state)
{
    Particles& p = Shared();
    const float radius = 0.01f;
    for (auto _ : state)
    {
        // Made anew in each pass, so its allocation and filling are part of the measured time. An
        // entry of -1 means that no plane was hit.
        std::vector<int> hit(kParticles, -1);
        bool any = false;
        for (size_t i = 0; i < kParticles; ++i)
        {
            for (int k = 0; k < kMaxCollisionPlanes; ++k)
            {
                const Vector4f& q = kBenchPlanes[k];
                // Signed distance to the plane, normal times position plus w. Nothing here moves
                // px, py and pz from zero, so each distance is 50, far above the radius of 0.01,
                // and all six planes are tested for each particle.
                if (q.x * p.px[i] + q.y * p.py[i] + q.z * p.pz[i] + q.w <= radius)
                {
                    // The first plane in array order wins; the rest are skipped.
                    hit[i] = k;
                    any = true;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(any);
        benchmark::DoNotOptimize(hit.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kParticles));
}
} // namespace

int main(int argc, char** argv)
{
    // The names are keys: AddComparison below finds its two results by the same strings, so a
    // renamed benchmark must be renamed there too. The order matters as well, since the velocity,
    // force and limit benchmarks pass their changed particles on.
    benchmark::RegisterBenchmark("Velocity/Ours", VelocityOurs);
    benchmark::RegisterBenchmark("Velocity/Plain", VelocityPlain);
    benchmark::RegisterBenchmark("Force/Ours", ForceOurs);
    benchmark::RegisterBenchmark("Force/Plain", ForcePlain);
    benchmark::RegisterBenchmark("Limit/Ours", LimitOurs);
    benchmark::RegisterBenchmark("Limit/Plain", LimitPlain);
    benchmark::RegisterBenchmark("Color/Ours", ColorOurs);
    benchmark::RegisterBenchmark("Color/Plain", ColorPlain);
    benchmark::RegisterBenchmark("Size/Ours", SizeOurs);
    benchmark::RegisterBenchmark("Size/Plain", SizePlain);
    benchmark::RegisterBenchmark("PlaneCollision/Ours", CollisionOurs);
    benchmark::RegisterBenchmark("PlaneCollision/Plain", CollisionPlain);
    benchmark::RegisterBenchmark("Curve/Polynomial", CurvePolynomial);
    benchmark::RegisterBenchmark("Curve/Keyframes", CurveKeyframes);
    RegisterUpdateBenchmarks();

    BenchmarkReport report("kelto_bench_particles",
                           "module-based particles: velocity, force, limit, colour, size and plane collision updates and curve "
                           "evaluation");
    // All benchmarks are registered by now; if this fails, the program ends with 1 before running
    // them.
    if (!report.Initialize(&argc, argv))
        return 1;
    // Our benchmark is named first and the peer second, which sets the direction of the ratio.
    report.AddComparison("Velocity over lifetime, 100000 particles, three random curves", "Velocity/Ours",
                         "Velocity/Plain");
    report.AddComparison("Force over lifetime, 100000 particles, three random curves", "Force/Ours", "Force/Plain");
    report.AddComparison("Limit velocity, 100000 particles, random limit curve", "Limit/Ours", "Limit/Plain");
    report.AddComparison("Colour over lifetime, 100000 particles, two gradients", "Color/Ours", "Color/Plain");
    report.AddComparison("Size over lifetime, 100000 particles, two random curves", "Size/Ours", "Size/Plain");
    report.AddComparison("Plane collision, 100000 particles, six planes, no hits", "PlaneCollision/Ours",
                         "PlaneCollision/Plain");
    report.AddComparison("Curve at 100000 unsorted times: polynomial / keyframes", "Curve/Polynomial",
                         "Curve/Keyframes");
    AddUpdateComparisons(report);
    report.AddNote("Peers: hand-written loops over separate x, y, z float arrays with the same ages, seeds, "
                   "xorshift draws, two-segment cubics and blends; the keyframe peer is AnimationCurve::Evaluate "
                   "(cached Hermite segments) of the same three-key curve. -O2, -ffp-contract=off on both sides.");
    return report.Run();
}
