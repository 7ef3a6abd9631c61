#pragma once
// Colours a form chose for itself (a link's blue, a glyph's black), kept readable whatever
// palette the platform gives: under a dark one they become the nearest shade that still stands
// out from the background.
#include <QColor>

#include "VclExport.h"

namespace vcl {

// The contrast ratio of two colours, from 1 (the same) to 21 (black and white).
VCL_EXPORT double ContrastRatio(const QColor& A, const QColor& B);
// Wanted itself when it reads well on Background (a contrast ratio of 4.5 at least), else the
// first shade of it towards white (on a dark background) or black (on a light one) that does.
VCL_EXPORT QColor ReadableOn(const QColor& Wanted, const QColor& Background);

} // namespace vcl
