#pragma once
// The editor's find bar: the text to find, match case and whole words, next and previous.
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QLabel;

class TFindBar : public QWidget {
    Q_OBJECT
public:
    explicit TFindBar(QWidget* Parent = nullptr);
    QString Text() const;
    bool MatchCase() const;
    bool WholeWords() const;
    // Shows the bar with Text (when not empty) selected in its box, and focuses the box.
    void Open(const QString& Text);
    // "Not found" or nothing.
    void ShowFound(bool Found);

    QLineEdit* Edit;
    QCheckBox* CaseBox;
    QCheckBox* WordBox;

signals:
    void FindNext();
    void FindPrevious();
    void Closed();

protected:
    void keyPressEvent(QKeyEvent* E) override;

private:
    QLabel* FStatus;
};
