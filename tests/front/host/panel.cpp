/*
 * Judges a picture by counting pixels that are near a colour or far from black. Areas are given
 * for 1920 by 1080 and go through Scaled first, so one rectangle serves pictures of other sizes.
 * InkRuns works on the counts of InkColumns; both scale the area alike, which keeps the column
 * indices in step.
 */
#include "front/host/panel.h"

#include <algorithm>

namespace test {
namespace {

constexpr int kDark = 45;

} // namespace

RECT Scaled(const Picture& picture, RECT reference)
{
    // Multiplying first keeps the precision, and the division truncates: in a picture 1280 wide,
    // 100 becomes 66.
    const auto x = [&](LONG value) { return value * picture.width / 1920; };
    const auto y = [&](LONG value) { return value * picture.height / 1080; };
    return {x(reference.left), y(reference.top), x(reference.right), y(reference.bottom)};
}

int Ink(const Picture& picture, RECT reference)
{
    const RECT area = Scaled(picture, reference);
    return (area.right - area.left) * (area.bottom - area.top) - picture.Count(kBlack, area, kDark);
}

bool HasCurve(const Picture& picture)
{
    return picture.Count(kPanelCyan, Scaled(picture, {0, 0, 1920, 739})) > 0;
}

std::ostream& operator<<(std::ostream& out, const std::vector<InkRun>& runs)
{
    for (const auto& [left, right] : runs)
        out << " [" << left << ", " << right << ")";
    return out;
}

std::vector<InkRun> InkRuns(const Picture& picture, RECT reference, int minGap)
{
    const RECT area = Scaled(picture, reference);
    const std::vector<int> columns = InkColumns(picture, reference);
    std::vector<InkRun> runs;
    for (int x = area.left; x < area.right; ++x) {
        if (columns[x - area.left] == 0)
            continue;
        // With a minGap of 5, ink at 10, 11 and 15 is one run, [10, 16), as 15 - 12 is only 3. Ink
        // at 17 instead of 15 would open a second run.
        if (runs.empty() || x - runs.back().right >= minGap)
            runs.push_back({x, x + 1});
        runs.back().right = x + 1;
    }
    return runs;
}

std::vector<int> InkColumns(const Picture& picture, RECT reference)
{
    const RECT area = Scaled(picture, reference);
    std::vector<int> columns(std::max(0L, area.right - area.left));
    for (int x = area.left; x < area.right; ++x)
        for (int y = area.top; y < area.bottom; ++y)
            columns[x - area.left] += !IsNear(picture.At(x, y), kBlack, kDark);
    return columns;
}

} // namespace test
