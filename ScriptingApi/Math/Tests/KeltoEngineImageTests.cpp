// The math classes are found by their managed names, and every internal
// call they use is registered with the C++ signature its call site expects.
#include "ScriptingApi/Math/Bounds.h"
#include "ScriptingApi/Math/Matrix4x4.h"

#include "Platform/Aotrun/Aotrun.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(KeltoEngineImage, MathClassesResolveByManagedName)
{
    RtImage* image = aotrun_assembly_get_image(aotrun_domain_assembly_open(aotrun_domain_get(), "KeltoEngine.dll"));
    ASSERT_NE(image, nullptr);
    const char* const names[] = {"Vector2", "Vector3", "Vector4", "Quaternion", "Matrix4x4", "Bounds",
                                 "Ray",     "Plane",   "Color",   "Color32",    "Rect"};
    for (const char* name : names)
        EXPECT_NE(aotrun_class_from_name(image, "KeltoEngine", name), nullptr) << name;
}

TEST(KeltoEngineImage, EveryMathInternalCallResolves)
{
    using namespace KeltoEngine;
    // Each call resolves on first use; a missing or mismatched registration raises.
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::AngleAxis(30, {0, 1, 0}), {1, 1, 1});
    Matrix4x4 out;
    EXPECT_TRUE(Matrix4x4::Invert(m, out));
    EXPECT_FALSE(Matrix4x4::Inverse(m).get_isIdentity());
    (void)Matrix4x4::Transpose(m);
    (void)Matrix4x4::Ortho(-1, 1, -1, 1, 0.1f, 10);
    (void)Matrix4x4::Perspective(60, 1.5f, 0.1f, 100);
    const Quaternion q = Quaternion::LookRotation({1, 0, 1});
    (void)Quaternion::FromToRotation({1, 0, 0}, {0, 1, 0});
    (void)Quaternion::Slerp(q, Quaternion::get_identity(), 0.5f);
    (void)Quaternion::Inverse(q);
    (void)q.get_eulerAngles();
    const Bounds box({0, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(box.Contains({0, 0, 0}));
    EXPECT_EQ(box.SqrDistance({0, 0, 0}), 0.0f);
    EXPECT_TRUE(box.IntersectRay(Ray({0, 0, -5}, {0, 0, 1})));
    // The short smoothing forms read Time.deltaTime: 0 without a time manager.
    float velocity = 0;
    EXPECT_EQ(Mathf::DampTowards(0, 10, velocity, 1), 0.0f);
    Vector3 velocity3(0, 0, 0);
    EXPECT_EQ(Vector3::DampTowards({0, 0, 0}, {10, 0, 0}, velocity3, 1).x, 0.0f);
    EXPECT_NE(aotrun_resolve_internal_call(
                  "KeltoEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad(KeltoEngine.Vector3&)"),
              nullptr);
}
} // namespace
