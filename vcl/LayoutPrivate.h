#pragma once
// Inside the layer only: alignment and anchors of a loaded layout.
class QWidget;

namespace vcl::detail {
// Records the design geometry of every aligned or anchored control below Root and keeps them
// in place from then on, whenever a parent changes size or an aligned control changes.
void InstallLayout(QWidget* Root);
}  // namespace vcl::detail
