#pragma once
// The 8-bit text of the controls that show it. Qt holds wide text, so 8-bit text that is not
// valid UTF-8 cannot pass through it unchanged, and a memo's document turns "\r\n", "\r" and
// the paragraph and line separators into line breaks of its own and U+00A0 into a space. What
// SetText gave therefore comes back byte for byte from Text for as long as the control still
// shows it; once the user (or code) has changed the control, Text is what it shows. Bytes that
// are not UTF-8 are shown as the search window shows them (ToReadableWide), not as U+FFFD.
#include "Text.h"

class QLineEdit;
class QPlainTextEdit;
class QTreeWidgetItem;

namespace vcl {
VCL_EXPORT void SetText(QLineEdit* Edit, const AnsiString& Text);
VCL_EXPORT AnsiString Text(const QLineEdit* Edit);
// A memo's change event (textChanged) fires once, when Text already gives the new text.
VCL_EXPORT void SetText(QPlainTextEdit* Memo, const AnsiString& Text);
VCL_EXPORT AnsiString Text(const QPlainTextEdit* Memo);
// One column of a list view's item (its caption is column 0).
VCL_EXPORT void SetText(QTreeWidgetItem* Item, int Column, const AnsiString& Text);
VCL_EXPORT AnsiString Text(const QTreeWidgetItem* Item, int Column);
} // namespace vcl
