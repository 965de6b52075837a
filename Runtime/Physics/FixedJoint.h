#pragma once
// FixedJoint (class 138): a six-degree-of-freedom kit joint with every
// motion locked, holding the bodies in the relative pose they had when it
// was created. Stored: the Component part, "m_ConnectedBody", the tail.
//
// Thread: main thread only.

#include "Runtime/Physics/Joint.h"

namespace Kelto
{
class FixedJoint : public Joint
{
    KELTO_DECLARE_OBJECT(FixedJoint, Joint)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    FixedJoint(MemLabel label, ObjectCreationMode mode);
    ~FixedJoint() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void Create() override;
    void ApplyFrames(int32_t mask) override;
    void SetEnableCollision(bool on) override;
};
} // namespace Kelto
using Kelto::FixedJoint;
