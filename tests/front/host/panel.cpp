#include "front/host/panel.h"

namespace test {

RECT Scaled(const Picture& picture, RECT reference)
{
    const auto x = [&](LONG value) { return value * picture.width / 1920; };
    const auto y = [&](LONG value) { return value * picture.height / 1080; };
    return {x(reference.left), y(reference.top), x(reference.right), y(reference.bottom)};
}

int Ink(const Picture& picture, RECT reference)
{
    constexpr int kDark = 45;
    const RECT area = Scaled(picture, reference);
    return (area.right - area.left) * (area.bottom - area.top) - picture.Count(kBlack, area, kDark);
}

bool HasCurve(const Picture& picture)
{
    return picture.Count(kPanelCyan, Scaled(picture, {0, 0, 1920, 739})) > 0;
}

} // namespace test
