/*
 * Builds the find bar's row of widgets and turns clicks and keys into the signals FindNext,
 * FindPrevious and Closed. It does no searching: whoever receives a signal reads Text, MatchCase
 * and WholeWords for the request, and hands the outcome back through ShowFound. Open starts a
 * search session, and both ways of closing hide the bar before Closed goes out, so a receiver
 * finds it already hidden.
 */
#include "FindBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TFindBar::TFindBar(QWidget* Parent) : QWidget(Parent) {
    setObjectName(QStringLiteral("FindBar"));
    auto* Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(4, 2, 4, 2);
    auto* Label = new QLabel(tr("Find:"), this);
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("FindText"));
    Edit->setClearButtonEnabled(true);
    Label->setBuddy(Edit);
    CaseBox = new QCheckBox(tr("Match &case"), this);
    CaseBox->setObjectName(QStringLiteral("FindMatchCase"));
    WordBox = new QCheckBox(tr("W&hole words"), this);
    WordBox->setObjectName(QStringLiteral("FindWholeWords"));
    auto* Previous = new QToolButton(this);
    Previous->setArrowType(Qt::UpArrow);
    Previous->setToolTip(tr("Find previous (Shift+F3)"));
    Previous->setAccessibleName(tr("Find previous"));
    auto* Next = new QToolButton(this);
    Next->setArrowType(Qt::DownArrow);
    Next->setToolTip(tr("Find next (F3)"));
    Next->setAccessibleName(tr("Find next"));
    auto* Close = new QToolButton(this);
    Close->setText(QStringLiteral("×"));
    Close->setToolTip(tr("Close the find bar (Esc)"));
    Close->setAccessibleName(tr("Close the find bar"));
    FStatus = new QLabel(this);
    Layout->addWidget(Label);
    Layout->addWidget(Edit, 1);
    Layout->addWidget(Previous);
    Layout->addWidget(Next);
    Layout->addWidget(CaseBox);
    Layout->addWidget(WordBox);
    Layout->addWidget(FStatus);
    Layout->addWidget(Close);
    connect(Edit, &QLineEdit::returnPressed, this, &TFindBar::FindNext);
    connect(Next, &QToolButton::clicked, this, &TFindBar::FindNext);
    connect(Previous, &QToolButton::clicked, this, &TFindBar::FindPrevious);
    connect(Close, &QToolButton::clicked, this, [this] {
        hide();
        emit Closed();
    });
    // textEdited fires for the user's typing but not for setText, so an old "Not found" goes as
    // soon as the text is edited, while Open has to clear it itself.
    connect(Edit, &QLineEdit::textEdited, this, [this] { FStatus->clear(); });
}

QString TFindBar::Text() const {
    return Edit->text();
}
bool TFindBar::MatchCase() const {
    return CaseBox->isChecked();
}
bool TFindBar::WholeWords() const {
    return WordBox->isChecked();
}

void TFindBar::Open(const QString& Text) {
    // An empty Text keeps what was searched for last; selectAll below then lets typing replace it
    // or Return repeat it.
    if (!Text.isEmpty())
        Edit->setText(Text);
    FStatus->clear();
    show();
    Edit->setFocus(Qt::ShortcutFocusReason);
    Edit->selectAll();
}

void TFindBar::ShowFound(bool Found) {
    FStatus->setText(Found ? QString() : tr("Not found"));
}

void TFindBar::keyPressEvent(QKeyEvent* E) {
    // Keys arrive here when the focused child leaves them unhandled, as QLineEdit does with
    // Escape, so this works from the text box too.
    if (E->key() == Qt::Key_Escape) {
        hide();
        emit Closed();
        return;
    }
    if ((E->key() == Qt::Key_Return || E->key() == Qt::Key_Enter) &&
        (E->modifiers() & Qt::ShiftModifier)) {
        emit FindPrevious();
        return;
    }
    QWidget::keyPressEvent(E);
}
