#pragma once

#include <memory>
#include <vector>
#include <render/types.h>

namespace render {

// A drawer that batches its triangles until the end of the frame.
class IPresentNotifyInterfae {
public:
    // The frame is about to be presented: draw the batch.
    virtual int Notify() = 0;
    // The frame will not be presented: forget the batch.
    virtual void Discard() = 0;

protected:
    ~IPresentNotifyInterfae() = default;
};

// The batching drawers of one handle. Their batches are drawn in the order of registration.
class CPresentNotify {
public:
    int RegisterPresentNotify(const std::shared_ptr<IPresentNotifyInterfae>& pListener)
    {
        m_Listeners.push_back(pListener);
        return RENDER_OK;
    }

    // One drawer's failure does not keep the others from drawing.
    int NotifyAll()
    {
        for (const auto& pListener : m_Listeners)
            pListener->Notify();
        return RENDER_OK;
    }

    void DiscardAll()
    {
        for (const auto& pListener : m_Listeners)
            pListener->Discard();
    }

private:
    std::vector<std::shared_ptr<IPresentNotifyInterfae>> m_Listeners;
};

} // namespace render
