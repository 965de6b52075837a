#pragma once
// Joints as the kit holds them. Revolute and six-degree-of-freedom joints are
// Bullet generic 6-DOF spring constraints; the distance joint is the kit's
// own constraint. Bullet's body A is the joint's actor 1 and body B its actor
// 0, so the angles Bullet measures are those of actor 0 against actor 1.
// Frames are kept in the actors' frames and turned into the bodies' (centre
// of mass) frames whenever a body's mass frame moves. Kit-internal.

#include "Platform/PhysicsKit/Joint.h"

#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>
#include <LinearMath/btTransform.h>

#include <memory>

namespace PhysicsKit
{
class ActorImpl;
class SceneImpl;

class JointImpl final : public Joint
{
public:
    JointImpl(SceneImpl& scene, const JointDesc& desc);
    ~JointImpl() override;

    // --- Joint.
    JointType getType() const override { return m_Desc->getType(); }
    Scene& getScene() const override;
    JointState getState() const override { return m_State; }
    void getActors(Actor** actor0, Actor** actor1) const override;
    bool saveToDesc(JointDesc& desc) const override;
    bool loadFromDesc(const JointDesc& desc) override;
    void setDriveOrientation(const Quat& orientation) override;

    // --- Kit side.
    bool Uses(const ActorImpl& actor) const;
    // An actor of the joint is going: the joint stops acting, unreported.
    void Detach();
    // The mass frame of an actor moved: the bodies' frames follow.
    void RefreshFrames();
    // Before Bullet's step: the distance joint's spring.
    void PreTick(float dt);
    // After it: true when the joint broke now (force in breakForce).
    bool CheckBreak(float& breakForce);

private:
    void Build();
    void Configure();
    void RemoveConstraint();
    btTransform FrameInBody(int side) const;

    SceneImpl& m_Scene;
    std::unique_ptr<JointDesc> m_Desc;
    std::unique_ptr<btTypedConstraint> m_Constraint;
    btJointFeedback m_Feedback;
    JointState m_State = JointState::kSimulating;
    bool m_InWorld = false;
};

inline JointImpl& ToImpl(Joint& joint) { return static_cast<JointImpl&>(joint); }
} // namespace PhysicsKit
