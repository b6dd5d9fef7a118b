// The step between picture records and kernels: strides, flipping, and the columns that fill no block.
#pragma once

#include "kernels/kernels.h"

namespace imageconvert {

// The pair is an element of PAIRS, and every plane of its two formats is there.
void ConvertPicture(const Pair& pair, const KernelSet& kernels, const CONVERT_PICTURE& src, const CONVERT_PICTURE& dst);

} // namespace imageconvert
