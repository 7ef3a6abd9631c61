#pragma once
// The few places where Qt 5.15 and Qt 6 differ, for the layer's own sources: each difference is
// bridged here once, so the rest of the layer reads the same under both.
#include <QPoint>
#include <QtGlobal>

namespace vcl {

// Where a mouse or drop event happened, in the receiver's coordinates: Qt 6 gives position()
// (and deprecates pos()); Qt 5 has only pos().
template <class Event> QPoint EventPoint(const Event* E) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return E->position().toPoint();
#else
    return E->pos();
#endif
}

} // namespace vcl
