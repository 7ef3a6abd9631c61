// A package that gives the IDE a dark palette, as a dark desktop theme would: for pictures
// and checks of how the window and its dialogs look on dark.
#include <QApplication>
#include <QPalette>

#include "PackageAPI.h"

PACKAGE_EXPORT const TPackageInfo* DescribePackage() {
    static const TPackageInfo Info{PackageApiVersion, "Dark Palette", {1, 0, 0, 0}, true};
    return &Info;
}

PACKAGE_EXPORT void Register() {
    QPalette P;
    const QColor Window(45, 45, 48), Base(30, 30, 30), Text(230, 230, 230);
    P.setColor(QPalette::Window, Window);
    P.setColor(QPalette::WindowText, Text);
    P.setColor(QPalette::Base, Base);
    P.setColor(QPalette::AlternateBase, Window);
    P.setColor(QPalette::ToolTipBase, Window);
    P.setColor(QPalette::ToolTipText, Text);
    P.setColor(QPalette::Text, Text);
    P.setColor(QPalette::Button, QColor(55, 55, 58));
    P.setColor(QPalette::ButtonText, Text);
    P.setColor(QPalette::BrightText, Qt::red);
    P.setColor(QPalette::Link, QColor(90, 160, 240));
    P.setColor(QPalette::Highlight, QColor(42, 110, 190));
    P.setColor(QPalette::HighlightedText, Qt::white);
    for (QPalette::ColorRole Role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        P.setColor(QPalette::Disabled, Role, QColor(128, 128, 128));
    QApplication::setPalette(P);
}
