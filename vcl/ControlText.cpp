#include "ControlText.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTreeWidgetItem>
#include <QVariant>

namespace {

// The bytes given and the text the control showed right after, kept on the control.
constexpr char CGivenBytes[] = "__vcl_text_given";
constexpr char CShownText[] = "__vcl_text_shown";

// Beside an item's display text, in a role of its own.
constexpr int CGivenBytesRole = Qt::UserRole + 0x7A51;

void Remember(QObject* Control, const AnsiString& Given, const QString& Shown) {
    Control->setProperty(CGivenBytes, QByteArray::fromStdString(Given));
    Control->setProperty(CShownText, Shown);
}

AnsiString Recall(const QObject* Control, const QString& ShownNow) {
    const QVariant Shown = Control->property(CShownText);
    if (Shown.isValid() && Shown.toString() == ShownNow)
        return Control->property(CGivenBytes).toByteArray().toStdString();
    return FromWide(ShownNow);
}

} // namespace

namespace vcl {

void SetText(QLineEdit* Edit, const AnsiString& Text) {
    Edit->setText(ToReadableWide(Text));
    Remember(Edit, Text, Edit->text());
}

AnsiString Text(const QLineEdit* Edit) {
    return Recall(Edit, Edit->text());
}

void SetText(QPlainTextEdit* Memo, const AnsiString& Text) {
    {
        // Handlers of the change read Text, which must know the new text first.
        const QSignalBlocker Quiet(Memo);
        Memo->setPlainText(ToReadableWide(Text));
        Remember(Memo, Text, Memo->toPlainText());
    }
    emit Memo->textChanged();
}

AnsiString Text(const QPlainTextEdit* Memo) {
    return Recall(Memo, Memo->toPlainText());
}

void SetText(QTreeWidgetItem* Item, int Column, const AnsiString& Text) {
    Item->setText(Column, ToReadableWide(Text));
    Item->setData(Column, CGivenBytesRole, QByteArray::fromStdString(Text));
}

AnsiString Text(const QTreeWidgetItem* Item, int Column) {
    const QString Shown = Item->text(Column);
    const QVariant Given = Item->data(Column, CGivenBytesRole);
    if (Given.isValid()) {
        const QByteArray Bytes = Given.toByteArray();
        if (ToReadableWide(std::string_view(Bytes.constData(), size_t(Bytes.size()))) == Shown)
            return Bytes.toStdString();
    }
    return FromWide(Shown);
}

} // namespace vcl
