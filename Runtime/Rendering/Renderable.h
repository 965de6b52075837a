#pragma once
// Renderable: something drawn at a render queue of every camera without being
// a renderer (the halo manager at 3000). The render loops call it when they
// reach its queue (RenderManager::AddRenderable); its owner registers and
// unregisters it. Main thread only.

struct CullResults;

class Renderable
{
public:
    virtual void RenderRenderable(const CullResults& results) = 0;

protected:
    ~Renderable() = default;
};
