// What the curve panel looks like on the screen.
#pragma once

#include "support/screen.h"

namespace test {

inline constexpr Rgb kPanelBackground{18, 21, 26};
inline constexpr Rgb kPanelAmber{255, 209, 56}; // axis, markers and most texts
inline constexpr Rgb kPanelCyan{62, 255, 234};  // the curve

// An area given for a 1920 by 1080 window, in a picture of any size.
RECT Scaled(const Picture& picture, RECT reference);

// The pixels of an area, given likewise, that are not dark. This finds text, whose thin strokes seldom reach their
// full colour.
int Ink(const Picture& picture, RECT reference);

bool HasCurve(const Picture& picture);

struct InkRun {
    int left, right;
};
std::ostream& operator<<(std::ostream& out, const std::vector<InkRun>& runs);

// The stretches of x across an area, given for 1920 by 1080, that have ink, where a stretch ends only at a gap at
// least minGap wide, so that it holds a whole text with its word spaces.
std::vector<InkRun> InkRuns(const Picture& picture, RECT reference, int minGap);

// The number of pixels with ink in each column of an area, given likewise, from its left edge on.
std::vector<int> InkColumns(const Picture& picture, RECT reference);

} // namespace test
