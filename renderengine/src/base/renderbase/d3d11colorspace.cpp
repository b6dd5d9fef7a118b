// Which colour space a Direct3D 11 window presents in, and its HDR metadata.
#include <algorithm>
#include "base/renderbase/d3d11renderbase.h"
#include "renderlog.h"

namespace render {
namespace {

int IndexOf(const DXGIColorSpace& row)
{
    // The row must be an element of the table itself; for a copy the subtraction would be
    // meaningless. That is why rows are passed by reference here.
    return static_cast<int>(&row - DXGIColorSpaceTable);
}

int Score(const DXGIColorSpace& row, const ColorFormat& picture)
{
    // DXGI has no HLG space here; PQ is the one that keeps its range.
    const bool transferFits =
        row.transfer == picture.transfer || (row.transfer == TRANSFER_PQ && picture.transfer == TRANSFER_HLG);
    // Ranges from 0 to 4, with the matrix counting double. An HLG picture in BT.2020 gives a PQ
    // row with the same primaries and matrix 1 + 2 + 1 = 4; a row that shares only the matrix gets
    // 2.
    return (row.primaries == picture.primaries) + 2 * (row.matrix == picture.matrix) + transferFits;
}

bool CanPresent(IDXGISwapChain3* pSwapChain, const DXGIColorSpace& row)
{
    UINT support = 0;
    // The call can succeed for a space that cannot be presented, so the flag is tested too.
    return SUCCEEDED(pSwapChain->CheckColorSpaceSupport(row.dxgi, &support)) &&
           (support & DXGI_SWAP_CHAIN_COLOR_SPACE_SUPPORT_FLAG_PRESENT);
}

const DXGIColorSpace& BestRowForPicture(IDXGISwapChain3* pSwapChain, const ColorFormat* pColorInfo)
{
    // The first row is the fallback, used when there is no colour description or no presentable
    // row scores above 0.
    const DXGIColorSpace* pBest = &DXGIColorSpaceTable[0];
    int bestScore = 0;
    for (const DXGIColorSpace& row : DXGIColorSpaceTable) {
        if (!pColorInfo || !CanPresent(pSwapChain, row))
            continue;
        // Strictly greater, so the earlier of two equal rows wins and the table's order matters.
        if (const int score = Score(row, *pColorInfo); score > bestScore) {
            RENDER_LOG_DEBUG("score:%d,best_score:%d,i:%d\n", score, bestScore, IndexOf(row));
            pBest = &row;
            bestScore = score;
        }
    }
    if (bestScore == 0)
        RENDER_LOG_INFO("no matching colorspace found force %s\n", pBest->name);
    return *pBest;
}

// Null when the system does not tell, or names a space that the table lacks.
const DXGIColorSpace* RowOfDisplay(IDXGISwapChain1* pSwapChain)
{
    ComPtr<IDXGIOutput> pOutput;
    ComPtr<IDXGIOutput6> pOutput6;
    DXGI_OUTPUT_DESC1 desc{};
    // Each step needs the result of the one before, and the chain stops at the first failure.
    // IDXGIOutput6, which not every system offers, is what reports the colour space.
    if (FAILED(pSwapChain->GetContainingOutput(&pOutput)) || FAILED(pOutput.As(&pOutput6)) ||
        FAILED(pOutput6->GetDesc1(&desc)))
        return nullptr;
    const auto* pRow = std::ranges::find(DXGIColorSpaceTable, desc.ColorSpace, &DXGIColorSpace::dxgi);
    return pRow != std::end(DXGIColorSpaceTable) ? pRow : nullptr;
}

// The display's own space wins where the video shaders can convert to it.
const DXGIColorSpace& Reconcile(const DXGIColorSpace& best, const DXGIColorSpace* pDisplay)
{
    if (!pDisplay)
        return best;
    // Comparing addresses works because both rows lie in the table. A picture row in BT.2020
    // yields to whatever the display uses; a BT.709 one yields to a display with BT.709 transfer
    // but not to a different PQ row.
    if (pDisplay == &best || best.primaries == PRIMARIES_BT2020 || pDisplay->transfer == TRANSFER_BT709)
        return *pDisplay;
    RENDER_LOG_WARN("Can't handle conversion to screen format %s,%d,%d,%d,%d\n", pDisplay->name, best.primaries,
                    pDisplay->transfer, IndexOf(best), IndexOf(*pDisplay));
    return best;
}

} // namespace

int CD3D11RenderBase::SetColorSpace(const ColorFormat* pColorInfo)
{
    const auto lock = LockContext();
    // Set before anything can fail, so that on each error path the member points at a valid row
    // for GetDisplayLuminancePeek.
    m_dxgiColorspace = &DXGIColorSpaceTable[0];
    if (!m_pSwapChain || !m_pSwapChain3)
        return RENDER_FAIL(RENDER_ERR_NULL, "SetColorSpace swapchain  is NULL,m_pSwapChain:%p,m_pSwapChain3:%p\n",
                           m_pSwapChain.Get(), m_pSwapChain3.Get());

    const DXGIColorSpace& best = BestRowForPicture(m_pSwapChain3.Get(), pColorInfo);
    const DXGIColorSpace& chosen = Reconcile(best, RowOfDisplay(m_pSwapChain.Get()));
    if (FAILED(m_pSwapChain3->SetColorSpace1(chosen.dxgi)))
        return RENDER_FAIL(RENDER_ERR_COLOR_SPACE, "SetColorSpace1 FAILED,%s\n", chosen.name);
    RENDER_LOG_INFO("SetColorSpace1 %s\n", chosen.name);
    // Recorded only after DXGI has accepted the space; if it refuses, the first row stays.
    m_dxgiColorspace = &chosen;
    return RENDER_OK;
}

uint32_t CD3D11RenderBase::GetDisplayLuminancePeek()
{
    // Follows the transfer recorded by SetColorSpace, not a measurement of the display: 10000 is
    // the top of the PQ curve in cd/m². Transfers not listed, BT.709 among them, give 0, which
    // callers must expect.
    switch (m_dxgiColorspace->transfer) {
    case TRANSFER_LINEAR:
    case TRANSFER_SRGB:
        return 100;
    case TRANSFER_PQ:
        return 10000;
    default:
        return 0;
    }
}

void CD3D11RenderBase::SetHDRMetaData(const HDRExtraInfo* pInfo)
{
    // A peak of 0 counts as no metadata. Returning here does not clear metadata set earlier.
    if (!pInfo || pInfo->MaxMasteringLuminance == 0 || !m_pSwapChain4)
        return;
    // Values are passed on unscaled, so they must already be in DXGI's units: chromaticities in
    // steps of 1/50000, where a white point x of 0.3127 is 15635.
    DXGI_HDR_METADATA_HDR10 metadata{
        {pInfo->RedPrimary[0], pInfo->RedPrimary[1]},
        {pInfo->GreenPrimary[0], pInfo->GreenPrimary[1]},
        {pInfo->BluePrimary[0], pInfo->BluePrimary[1]},
        {pInfo->WhitePointXY[0], pInfo->WhitePointXY[1]},
        pInfo->MaxMasteringLuminance,
        pInfo->MinMasteringLuminance,
        pInfo->MaxContentLightLevel,
        pInfo->MaxFrameAverageLightLevel,
    };
    const auto lock = LockContext();
    m_pSwapChain4->SetHDRMetaData(DXGI_HDR_METADATA_TYPE_HDR10, sizeof metadata, &metadata);
}

} // namespace render
