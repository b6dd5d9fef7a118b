/*
 * Draws UTF-8 text as a block of lines inside a box, at an angle. Draw checks the box's corner
 * against the window, cuts the text at newlines, has each piece measured and wrapped, and then
 * passes the lines to the implementation while moving the origin down the block. Measuring and
 * drawing both use the font that SetFontInfo stored last, so a new font must be set before either.
 */
#include "characterdraw/characterdrawer.h"

#include "characterdraw/imp/characterdrawergdiimp.h"
#include "characterdraw/imp/characterdrawerregularimp.h"
#include "numeric.h"
#include "renderlog.h"
#include "rendertypes.h"

namespace render {
namespace {

constexpr uint32_t kMaxFontSize = 255;

// The block's left edge runs from `first` to `last`, and its lines run `width` pixels along the angle.
void WriteCorners(RenderPoint2D_ first, RenderPoint2D_ last, float radians, int32_t width, int32_t* pCorners)
{
    // At angle 0 with width 100, edges from (10,20) to (10,60) give (10,20), (10,60), (110,60),
    // (110,20): the corners in order around the block. pCorners needs room for these eight values.
    // The offsets are doubles so that adding them to a coordinate cannot overflow an int32_t
    // before ToInt32 narrows the sum.
    const double dx = ToInt32(std::cos(radians) * static_cast<float>(width));
    const double dy = ToInt32(-std::sin(radians) * static_cast<float>(width));
    std::ranges::copy(std::array{first.x, first.y, last.x, last.y, ToInt32(last.x + dx), ToInt32(last.y + dy),
                                 ToInt32(first.x + dx), ToInt32(first.y + dy)},
                      pCorners);
}

} // namespace

CCharacterDrawer::CCharacterDrawer(const std::weak_ptr<IRenderBase>& pRenderBase, RenderType eRenderType)
    : m_wpRenderBase(pRenderBase)
{
    // The other methods use m_pDrawerImp without a null check, so a drawer without an
    // implementation must not come into being.
    if (CreateImp(pRenderBase, eRenderType) != RENDER_OK)
        throw "Create CCharacterDrawer failed!";
}

int CCharacterDrawer::CreateImp(const std::weak_ptr<IRenderBase>& pRenderBase, RenderType eRenderType)
{
    return TryCreate("Create CreateImp in CCharacterDrawer Failed,Msg:%s\n",
                     "Create CreateImp in CCharacterDrawer Failed!\n", [&] {
                         if (DrawsWithGDI(eRenderType))
                             m_pDrawerImp = std::make_shared<CCharacterDrawerGDIImp>(pRenderBase);
                         else if (DrawsWithTriangles(eRenderType))
                             m_pDrawerImp = std::make_shared<CCharacterDrawerRegularImp>(pRenderBase, eRenderType);
                         else
                             return RENDER_ERR_UNSUPPORTED;
                         return RENDER_OK;
                     });
}

int CCharacterDrawer::SetFontInfo(const FontInfo& stFontInfo)
{
    // Sizes 1 to 255 pass. The font is stored only after both checks, so a refused one leaves the
    // previous font in use.
    if (stFontInfo.FontSize == 0 || stFontInfo.FontSize > kMaxFontSize)
        return RENDER_FAIL(RENDER_ERR_INVALID_PARAM, "The font size:%d invalid!\n", stFontInfo.FontSize);
    if (const RenderColor& color = stFontInfo.stColor; !IsColorValid(color))
        return RENDER_FAIL(RENDER_ERR_INVALID_PARAM, "The font color:(%d,%d,%d,%d) invalid!\n", color.r, color.g,
                           color.b, color.a);
    m_stFontInfo = stFontInfo;
    return RENDER_OK;
}

// Only the top left corner is tested; the right and bottom edges may lie outside the window.
int CCharacterDrawer::CheckLocation(const RenderRect& box)
{
    const std::shared_ptr<IRenderBase> pRenderBase = m_wpRenderBase.lock();
    if (!pRenderBase)
        return RENDER_FAIL(RENDER_ERR_NULL, "the RenderBase is nullptr!\n");
    bool bWinChanged = false;
    // Comes before the size is read, so that the window is checked first.
    RENDER_RETURN_IF_FAILED(pRenderBase->CheckWindows(bWinChanged));

    const uint32_t width = pRenderBase->GetWindowWidth(), height = pRenderBase->GetWindowHeight();
    // Both ends count as inside: in a window 800 wide, left 800 passes and 801 does not. The
    // 64-bit parameters keep a negative position from turning into a huge unsigned one.
    const auto isWithin = [](int64_t position, int64_t size) { return size > 0 && position >= 0 && position <= size; };
    if (!isWithin(box.left, width) || !isWithin(box.top, height))
        return RENDER_FAIL(RENDER_ERR_INVALID_PARAM,
                           "The Location is invalid! location:(%d,%d),uWindWidth:%d,uWindHeight:%d\n", box.left,
                           box.top, width, height);
    return RENDER_OK;
}

int32_t CCharacterDrawer::SplitWString(int64_t boxWidth, std::u16string_view line, std::vector<std::u16string>& lines)
{
    if (line.empty())
        return RENDER_FAIL(-1, "the wsText is NULL\n");
    // The implementation measures the characters and WrapLine breaks the line by those widths,
    // adding the parts to `lines`.
    return WrapLine(line, m_pDrawerImp->GetCharactersOccupancy(m_stFontInfo, line), boxWidth, lines);
}

int CCharacterDrawer::Draw(const char* pText, const RenderRect& box, float angle, int32_t* pCorners)
{
    RENDER_RETURN_IF_FAILED(CheckLocation(box));
    const float radians = Radians(angle);
    // Stops an infinite or NaN angle before it reaches the sine and cosine that place the lines.
    if (!std::isfinite(radians))
        return RENDER_FAIL(RENDER_ERR_INVALID_PARAM, "The angle:%f invalid!\n", angle);

    std::vector<std::u16string> lines;
    int32_t widest = 0;
    for (const std::string_view piece : SplitString(pText, '\n')) {
        // The subtraction is done in 64 bits, since the edges of a box can lie further apart than
        // an int32_t holds.
        const int32_t width = SplitWString(int64_t{box.right} - box.left, Utf8ToUtf16(piece), lines);
        if (width < 0) {
            RENDER_LOG_ERROR("SplitWString failed!\n");
            // Ends the splitting only: the lines gathered so far are still drawn, and the result
            // does not become an error.
            break;
        }
        widest = std::max(widest, width);
    }

    const auto advance = static_cast<float>(m_stFontInfo.uFontHeight);
    RenderPoint2D_ origin{box.left, box.top};
    int64_t lineBottom = box.top;
    int result = RENDER_OK;
    for (const std::u16string& line : lines) {
        // Heights are added up as if the text were upright, whatever the angle. With top 10,
        // bottom 50 and uFontHeight 16 the line bottoms are 26, 42 and 58, so the third line is
        // left out.
        if ((lineBottom += m_stFontInfo.uFontHeight) > box.bottom)
            break;
        if ((result = m_pDrawerImp->Draw(m_stFontInfo, line, origin.x, origin.y, angle)) != RENDER_OK) {
            RENDER_LOG_ERROR("Draw Character failed!\n");
            break;
        }
        // Moves at a right angle to the text: at angle 0 straight down, from (10,20) to (10,36)
        // for a height of 16, and at 90 degrees to the right.
        origin = {ToInt32(std::sin(radians) * advance + static_cast<float>(origin.x)),
                  ToInt32(std::cos(radians) * advance + static_cast<float>(origin.y))};
    }

    // After the loop `origin` is the lower end of the left edge, past the last line that was
    // drawn. The corners are written even when a line failed.
    if (pCorners)
        WriteCorners({box.left, box.top}, origin, radians, widest, pCorners);
    return result;
}

RenderRect CCharacterDrawer::GetCharactersOccupancy(const char* pText)
{
    // Left and top stay 0, so right and bottom are the size. Nothing is wrapped here: pieces of 40
    // by 18 and 60 by 18 give 60 by 36.
    RenderRect block{};
    for (const std::string_view piece : SplitString(pText, '\n')) {
        const CharactersOccupancy line = m_pDrawerImp->GetCharactersOccupancy(m_stFontInfo, Utf8ToUtf16(piece));
        block.right = std::max(block.right, line.width);
        block.bottom = ToInt32(static_cast<double>(block.bottom) + line.height);
    }
    return block;
}

} // namespace render
