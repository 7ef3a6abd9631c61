// The Configure Search Engines dialog driven as a user drives it: the list it opens with,
// Insert, Edit, Delete, the pop-up menu, About, and what reaches the store on each way out.
#include <QContextMenuEvent>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "DialogTest.h"
#include "SearchAboutFrm.h"
#include "SearchEditFrm.h"
#include "SearchEngineFrm.h"
#include "TestMain.h"

using dlgtest::Rows;
using dlgtest::RunModal;
using dlgtest::SelectedRow;

namespace {

// Loads the engines as the program does and returns them as wide text. The result is the default
// list just while the store holds no engines, so the tests call this with an empty store.
QStringList Defaults() {
    TStringList L;
    LoadSearchEngines(L);
    QStringList Result;
    for (const AnsiString& Line : L.Lines())
        Result << ToWide(Line);
    return Result;
}

// Opens the list view's pop-up menu as a right click does and picks Item from it.
void PickFromPopup(TSearchEngineForm* F, QAction* Item) {
    QWidget* Viewport = F->lstvwSearchEngines->viewport();
    const QPoint At(20, 5);
    // The event takes the same point twice, in viewport and in screen coordinates.
    QContextMenuEvent E(QContextMenuEvent::Mouse, At, Viewport->mapToGlobal(At));
    QApplication::sendEvent(Viewport, &E);
    // If the menu stays away, nothing is clicked and the caller's own checks report the missing
    // effect.
    if (!zqtest::WaitFor([F] { return F->PopupMenu1->isVisible(); }, 2000)) {
        qWarning("the pop-up menu did not open");
        return;
    }
    // The item's rectangle is in the menu's coordinates, so the click goes to the menu itself.
    // When the item opens a dialog, the answer to it has to be queued before this function is
    // called.
    QTest::mouseClick(F->PopupMenu1, Qt::LeftButton, {},
                      F->PopupMenu1->actionGeometry(Item).center());
}

} // namespace

// Drives the dialog over a temporary store. A test fills the store and then calls Open(), since
// the list is read when the form is created. Actions run inside RunModal(); a nested dialog is
// answered through AnswerNextModal(), queued before the click that opens it, because that click
// blocks until the nested dialog closes. cleanup() demands an empty exception record, so a test
// that provokes a refusal has to take its message out.
class TstSearchEngineForm : public QObject {
    Q_OBJECT
    std::unique_ptr<dlgtest::TTempSettings> Settings;
    TSearchEngineForm* F = nullptr;

    // Frees the form from an earlier call and creates a new one that reads the store again.
    // Pointers into the old form, such as its list or its editor, are invalid afterwards.
    TSearchEngineForm* Open() {
        TComponent::Free(F);
        F = TComponent::Create<TSearchEngineForm>(nullptr);
        return F;
    }
    // The dialog has its editor as a child from the moment it is created, so a test can reach it
    // before it is shown.
    TSearchEditForm* Editor() const { return F->findChild<TSearchEditForm*>(); }
    // In viewport coordinates, so clicks go to the list's viewport. The row must exist.
    QPoint RowPoint(int Row) const {
        return F->lstvwSearchEngines->visualItemRect(F->lstvwSearchEngines->topLevelItem(Row))
            .center();
    }

private slots:
    void init() {
        zqtest::RecordedExceptions().clear();
        Settings = std::make_unique<dlgtest::TTempSettings>();
    }
    void cleanup() {
        // The form is freed while its settings still exist.
        TComponent::Free(std::exchange(F, nullptr));
        Settings.reset();
        QVERIFY(zqtest::RecordedExceptions().empty());
    }

    void opensWithTheStoredListFirstSelected_data() {
        QTest::addColumn<bool>("WithSettings");
        QTest::addColumn<QStringList>("Stored");
        QTest::addColumn<QStringList>("Expected");
        // Expected stays empty here and is filled in by the test function: this function runs
        // before init() has made a store for Defaults() to read.
        QTest::newRow("nothing stored: the defaults") << true << QStringList() << QStringList();
        // Zeta stands before Alpha, so a sorted list would fail. The search strings hold further
        // equals signs, so a line has to be split at its first one.
        const QStringList Own = {"Zeta=http://z/?q=%s", "Alpha=http://a/?x=1&q=%s#frag",
                                 "Pct=http://p/?pw=100%25&q=%s&a=b"};
        QTest::newRow("stored order and texts kept") << true << Own << Own;
        QTest::newRow("no settings file: empty") << false << QStringList() << QStringList();
    }
    void opensWithTheStoredListFirstSelected() {
        QFETCH(bool, WithSettings);
        QFETCH(QStringList, Stored);
        QFETCH(QStringList, Expected);
        // Without a settings object the list opens empty. That differs from a store with no
        // engines in it, which gives the defaults.
        if (!WithSettings)
            Settings.reset();
        else if (Stored.isEmpty())
            Expected = Defaults();
        else
            Settings->Store(Stored);
        Open();
        QCOMPARE(Rows(F->lstvwSearchEngines), Expected);
        QCOMPARE(SelectedRow(F->lstvwSearchEngines), Expected.isEmpty() ? -1 : 0);
        // The list is flat: an engine is a top-level item without children.
        for (int I = 0; I < F->lstvwSearchEngines->topLevelItemCount(); ++I)
            QCOMPARE(F->lstvwSearchEngines->topLevelItem(I)->childCount(), 0);
        QVERIFY(F->btnDelete->isEnabled()); // whatever the list holds
        // Would catch a list that was filled with its updates switched off and left that way.
        QVERIFY(F->lstvwSearchEngines->updatesEnabled());
        if (WithSettings)
            QCOMPARE(Settings->Stored(), Stored); // opening writes nothing
    }

    void layoutAndListSettings() {
        Settings->Store({"A=a", "B=b"});
        Open();
        QCOMPARE(F->windowTitle(), QStringLiteral("Configure Search Engines"));
        QCOMPARE(F->size(), QSize(468, 272));
        QCOMPARE(F->minimumSize(), QSize(442, 269));
        QTreeWidget* L = F->lstvwSearchEngines;
        QCOMPARE(L->geometry(), QRect(0, 0, 468, 187));
        QCOMPARE(L->headerItem()->text(0), QStringLiteral("Engine Name"));
        QCOMPARE(L->headerItem()->text(1), QStringLiteral("Search String"));
        QCOMPARE(L->headerItem()->text(2), QStringLiteral("Keyword"));
        QCOMPARE(L->columnCount(), 3);
        QVERIFY(!L->rootIsDecorated());
        QCOMPARE(L->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(L->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(L->editTriggers(), QAbstractItemView::NoEditTriggers);
        // The order of the rows is the order that gets stored, so neither sorting nor a click on a
        // header may change it.
        QVERIFY(!L->isSortingEnabled());
        QVERIFY(!L->header()->sectionsClickable());
        QCOMPARE(L->header()->sectionSize(0), 100);
        L->header()->resizeSection(0, 160);
        QCOMPARE(L->header()->sectionSize(0), 100); // its widest
        QVERIFY(F->chkbxUseSameWindow->isChecked());
        QVERIFY(Editor());
        QCOMPARE(Editor()->Owner(), static_cast<TComponent*>(F));
        // Turns null when the editor is destroyed, which the end of the test uses to show that the
        // editor goes with its owner.
        const QPointer<QWidget> EditorAlive(Editor());

        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F));
        // The selection shows as strongly while another control has the focus.
        QCOMPARE(L->palette().color(QPalette::Inactive, QPalette::Highlight),
                 L->palette().color(QPalette::Active, QPalette::Highlight));
        QCOMPARE(L->palette().color(QPalette::Inactive, QPalette::HighlightedText),
                 L->palette().color(QPalette::Active, QPalette::HighlightedText));
        dlgtest::Focus(L);
        // Starts after the list, which has the focus, and ends on the list, so eleven Tabs go once
        // round.
        QWidget* Chain[] = {F->chkbxUseSameWindow,
                            F->btnOk,
                            F->btnCancel,
                            F->btnInsert,
                            F->btnDelete,
                            F->btnAbout,
                            F->btnImport,
                            F->btnExport,
                            F->btnPresets,
                            F->btnFetchIcons,
                            L};
        for (QWidget* Next : Chain) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), Next);
        }

        // The list follows the size, the bottom row of buttons keeps to the bottom, About stays.
        F->resize(600, 331);
        QVERIFY(zqtest::WaitFor([&] { return F->size() == QSize(600, 331); }));
        // The window is 331 - 272 = 59 pixels taller, so the list grows from 187 to 246; its width
        // follows from 468 to 600.
        QCOMPARE(L->geometry(), QRect(0, 0, 600, 246));
        QCOMPARE(F->btnOk->y(), 270);
        QCOMPARE(F->btnImport->y(), 301);
        QCOMPARE(F->chkbxUseSameWindow->y(), 249);
        const double Centre = (F->chkbxUseSameWindow->x() + F->chkbxUseSameWindow->width() / 2.0);
        // The check box keeps its centre at the same share of the width: 63 + 178.5 = 241.5 of 468
        // is about 0.516, which is near 310 at a width of 600. The tolerance of 0.005 allows 3
        // pixels there.
        QVERIFY(std::abs(Centre / 600 - (63 + 357 / 2.0) / 468) < 0.005);
        QCOMPARE(F->btnAbout->pos(), QPoint(378, 211));

        TComponent::Free(std::exchange(F, nullptr));
        QVERIFY(!EditorAlive);
    }

    void insert_data() {
        QTest::addColumn<bool>("ViaPopup");
        QTest::addColumn<bool>("Accept");
        QTest::addColumn<bool>("StartEmpty");
        QTest::newRow("button, OK") << false << true << false;
        QTest::newRow("pop-up, OK") << true << true << false;
        QTest::newRow("button, Cancel") << false << false << false;
        QTest::newRow("pop-up, Esc on an emptied list") << true << false << true;
        QTest::newRow("button, OK on an emptied list") << false << true << true;
    }
    // Opens the editor through Insert, from the button or the menu, and accepts or cancels it.
    // Accepting must add one row at the end; cancelling must leave the rows, the selection and the
    // Delete button as they were.
    void insert() {
        QFETCH(bool, ViaPopup);
        QFETCH(bool, Accept);
        QFETCH(bool, StartEmpty);
        Settings->Store({"A=a", "B=b"});
        Open();
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F));
        if (StartEmpty) {
            // The store holds two engines, so two clicks empty the list, which disables the
            // button.
            QTest::mouseClick(F->btnDelete, Qt::LeftButton);
            QTest::mouseClick(F->btnDelete, Qt::LeftButton);
            QVERIFY(!F->btnDelete->isEnabled());
        } else {
            // Selects the second row, so that a cancelled Insert which fell back to the first row
            // would be noticed.
            F->lstvwSearchEngines->setCurrentItem(F->lstvwSearchEngines->topLevelItem(1));
        }
        const QStringList Before = Rows(F->lstvwSearchEngines);
        const int SelectedBefore = SelectedRow(F->lstvwSearchEngines);
        const bool DeleteBefore = F->btnDelete->isEnabled();
        // Puts texts into the editor beforehand: Insert has to open it with both fields empty,
        // whatever was in them.
        Editor()->edtEngineName->setText(QStringLiteral("left over"));
        Editor()->memUrl->setPlainText(QStringLiteral("from before"));

        // The question marks differ from the empty texts expected below, so the comparisons fail
        // if the editor never opened.
        QString NameShown = QStringLiteral("?"), UrlShown = QStringLiteral("?");
        // Set up before the click, which would block for good on a dialog that nobody answers.
        dlgtest::TModalWatchdog Watchdog;
        zqtest::AnswerNextModal([&](QWidget* M) {
            auto* E = dynamic_cast<TSearchEditForm*>(M);
            // A window other than the editor is left unanswered, which the watchdog then reports.
            if (!E)
                return;
            NameShown = E->edtEngineName->text();
            UrlShown = E->memUrl->toPlainText();
            if (Accept) {
                QTest::keyClicks(E->edtEngineName, QStringLiteral("New"));
                E->memUrl->setPlainText(QStringLiteral("http://n/?q=%s"));
                QTest::mouseClick(E->btnOk, Qt::LeftButton);
            } else {
                QTest::keyClick(E->edtEngineName, Qt::Key_Escape);
            }
        });
        if (ViaPopup)
            PickFromPopup(F, F->Insert1);
        else
            QTest::mouseClick(F->btnInsert, Qt::LeftButton);
        QVERIFY(!Watchdog.Fired());
        QCOMPARE(NameShown, QString());
        QCOMPARE(UrlShown, QString());
        if (Accept) {
            QCOMPARE(Rows(F->lstvwSearchEngines), Before + QStringList{"New=http://n/?q=%s"});
            // Rows count from 0, so the old row count is the index of the added row: 2 for the
            // list of two, 0 for the emptied one.
            QCOMPARE(SelectedRow(F->lstvwSearchEngines), int(Before.size()));
            QVERIFY(F->btnDelete->isEnabled());
        } else {
            QCOMPARE(Rows(F->lstvwSearchEngines), Before);
            QCOMPARE(SelectedRow(F->lstvwSearchEngines), SelectedBefore);
            QCOMPARE(F->btnDelete->isEnabled(), DeleteBefore);
        }
    }

    void editByDoubleClick_data() {
        QTest::addColumn<int>("Selected");   // -1: nothing selected
        QTest::addColumn<int>("ClickedRow"); // -1: below the rows
        QTest::addColumn<bool>("Accept");
        QTest::addColumn<QString>("Shown"); // in the editor; empty: no editor
        QTest::addColumn<QStringList>("After");
        QTest::addColumn<int>("SelectedAfter");
        const QStringList Start = {"A=a", "B=http://b/?q=%s", "C=c"};
        // The typed texts end in a blank, "B2 " and "b2 ", and the row must show them untrimmed.
        QTest::newRow("row 1, OK")
            << 0 << 1 << true << "B=http://b/?q=%s" << QStringList{"A=a", "B2 =b2 ", "C=c"} << 1;
        QTest::newRow("row 1, Cancel") << 0 << 1 << false << "B=http://b/?q=%s" << Start << 1;
        // The first click below the rows clears the selection, as in the system's list views.
        QTest::newRow("below the rows") << 2 << -1 << true << "" << Start << -1;
        QTest::newRow("below the rows, nothing selected") << -1 << -1 << true << "" << Start << -1;
    }
    void editByDoubleClick() {
        QFETCH(int, Selected);
        QFETCH(int, ClickedRow);
        QFETCH(bool, Accept);
        QFETCH(QString, Shown);
        QFETCH(QStringList, After);
        QFETCH(int, SelectedAfter);
        Settings->Store({"A=a", "B=http://b/?q=%s", "C=c"});
        Open();
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F));
        QTreeWidget* L = F->lstvwSearchEngines;
        if (Selected < 0)
            L->clearSelection();
        else
            L->setCurrentItem(L->topLevelItem(Selected));
        const QPoint At =
            ClickedRow >= 0 ? RowPoint(ClickedRow) : QPoint(30, L->viewport()->height() - 5);
        // Makes sure that the point 5 pixels above the viewport's bottom edge does not hit one of
        // the three rows.
        QVERIFY(ClickedRow >= 0 || !L->itemAt(At));

        QString SeenInEditor;
        // Where no editor is expected a dialog counts as an error after one second; otherwise the
        // editor has 15 seconds to be answered.
        dlgtest::TModalWatchdog Watchdog(Shown.isEmpty() ? 1000 : 15000);
        if (!Shown.isEmpty())
            zqtest::AnswerNextModal([&](QWidget* M) {
                auto* E = dynamic_cast<TSearchEditForm*>(M);
                if (!E)
                    return;
                // Joined with an equals sign, so that it can be compared with a stored line.
                SeenInEditor = E->edtEngineName->text() + '=' + E->memUrl->toPlainText();
                if (Accept) {
                    E->edtEngineName->setText(QStringLiteral("B2 "));
                    E->memUrl->setPlainText(QStringLiteral("b2 "));
                    QTest::mouseClick(E->btnOk, Qt::LeftButton);
                } else {
                    QTest::mouseClick(E->btnCancel, Qt::LeftButton);
                }
            });
        // Returns after the editor has closed, so SeenInEditor is complete by then.
        dlgtest::DoubleClick(L->viewport(), At);
        QVERIFY(!Watchdog.Fired());
        QCOMPARE(SeenInEditor, Shown);
        QCOMPARE(Rows(L), After);
        QCOMPARE(SelectedRow(L), SelectedAfter); // an edited engine keeps its row
    }

    // Deletes step by step from three engines down to none, through the button and through the
    // menu, and follows the selection and the state of the button on the way.
    void deleteWithoutConfirmation() {
        Settings->Store({"A=a", "B=b", "C=c"});
        Open();
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F));
        QTreeWidget* L = F->lstvwSearchEngines;
        dlgtest::TModalWatchdog Watchdog(1000); // no confirmation may appear

        L->setCurrentItem(L->topLevelItem(1));
        QTest::mouseClick(F->btnDelete, Qt::LeftButton);
        QCOMPARE(Rows(L), (QStringList{"A=a", "C=c"}));
        // Row 0 is selected afterwards and not C, which has moved up into row 1.
        QCOMPARE(SelectedRow(L), 0);

        // Nothing selected: nothing goes, the first engine is selected.
        L->clearSelection();
        PickFromPopup(F, F->Delete1);
        QCOMPARE(Rows(L), (QStringList{"A=a", "C=c"}));
        QCOMPARE(SelectedRow(L), 0);

        QTest::mouseClick(F->btnDelete, Qt::LeftButton);
        // One engine is left, so the button stays enabled; the next click empties the list and
        // disables it.
        QVERIFY(F->btnDelete->isEnabled());
        QTest::mouseClick(F->btnDelete, Qt::LeftButton);
        QCOMPARE(Rows(L), QStringList());
        QVERIFY(!F->btnDelete->isEnabled());
        QVERIFY(F->Delete1->isEnabled()); // the menu item only disables the button again
        // Delete on an empty list must change nothing, and cleanup() would also notice an
        // exception from it.
        PickFromPopup(F, F->Delete1);
        QVERIFY(!F->btnDelete->isEnabled());
        QVERIFY(!Watchdog.Fired());
    }

    // A pop-up menu takes its own keys: Esc closes just the menu, Enter picks its item.
    void keysInThePopupBelongToTheMenu() {
        Settings->Store({"A=a"});
        Open();
        // Both flags start as false, so a menu that does not open fails the checks at the end.
        bool EscClosedOnlyTheMenu = false, EnterPickedInsert = false;
        // Opens the menu without picking from it and reports whether it came up, so that keys can
        // be sent to it.
        auto OpenMenu = [&] {
            QWidget* Viewport = F->lstvwSearchEngines->viewport();
            QContextMenuEvent E(QContextMenuEvent::Mouse, QPoint(20, 5),
                                Viewport->mapToGlobal(QPoint(20, 5)));
            QApplication::sendEvent(Viewport, &E);
            return zqtest::WaitFor([&] { return F->PopupMenu1->isVisible(); }, 2000);
        };
        const int R = RunModal(F, [&](QWidget*) {
            if (OpenMenu()) {
                QTest::keyClick(F->PopupMenu1, Qt::Key_Escape);
                // Lets pending events run, so that an Esc which also reached the dialog would have
                // taken effect before the state is read.
                QTest::qWait(50);
                EscClosedOnlyTheMenu =
                    !F->PopupMenu1->isVisible() && F->isVisible() && F->ModalResult() == mrNone;
            }
            // If Esc has closed the dialog as well, the second half is left out and its flag stays
            // false.
            if (F->ModalResult() == mrNone && OpenMenu()) {
                zqtest::AnswerNextModal([&](QWidget* M) {
                    // Down moves to the first item and Enter picks it; the editor coming up shows
                    // that Enter reached the menu and not the dialog's OK.
                    EnterPickedInsert = dynamic_cast<TSearchEditForm*>(M) != nullptr;
                    // Closed whatever window it is, so that a wrong pick does not keep the key
                    // press below from returning.
                    static_cast<TForm*>(M)->Close();
                });
                QTest::keyClick(F->PopupMenu1, Qt::Key_Down);
                QTest::keyClick(F->PopupMenu1, Qt::Key_Return);
                QTest::qWait(50);
            }
            // Ends the modal run unless one of the keys has already done so.
            if (F->ModalResult() == mrNone)
                QTest::mouseClick(F->btnCancel, Qt::LeftButton);
        });
        QVERIFY(EscClosedOnlyTheMenu);
        QVERIFY(EnterPickedInsert);
        QCOMPARE(R, int(mrCancel));
    }

    void onlyOkStores_data() {
        QTest::addColumn<int>("Way");
        QTest::addColumn<bool>("Stores");
        QTest::newRow("OK button") << 0 << true;
        QTest::newRow("Enter in the list") << 1 << true;
        QTest::newRow("Cancel button") << 2 << false;
        QTest::newRow("Esc") << 3 << false;
        QTest::newRow("window closed") << 4 << false;
    }
    // Deletes the first engine, leaves the dialog in the given way and compares the store. Way is
    // the case number in the switch.
    void onlyOkStores() {
        QFETCH(int, Way);
        QFETCH(bool, Stores);
        const QStringList Original = {"A=a", "B=b", "C=c"};
        Settings->Store(Original);
        Open();
        bool UntouchedWhileOpen = false;
        const int R = RunModal(F, [&](QWidget*) {
            QTest::mouseClick(F->btnDelete, Qt::LeftButton);
            F->lstvwSearchEngines->setCurrentItem(F->lstvwSearchEngines->topLevelItem(1));
            // Read while the dialog is open: the deletion has changed the list but must not have
            // reached the store yet.
            UntouchedWhileOpen = Settings->Stored() == Original;
            switch (Way) {
            case 0:
                QTest::mouseClick(F->btnOk, Qt::LeftButton);
                break;
            case 1:
                dlgtest::Focus(F->lstvwSearchEngines);
                QTest::keyClick(F->lstvwSearchEngines, Qt::Key_Return);
                break;
            case 2:
                QTest::mouseClick(F->btnCancel, Qt::LeftButton);
                break;
            case 3:
                dlgtest::Focus(F->lstvwSearchEngines);
                QTest::keyClick(F->lstvwSearchEngines, Qt::Key_Escape);
                break;
            case 4:
                F->close();
                break;
            }
        });
        QCOMPARE(R, Stores ? int(mrOk) : int(mrCancel));
        QVERIFY(UntouchedWhileOpen);
        // The deleted engine is A, which was selected on opening. Selecting another row afterwards
        // does not affect what is stored.
        const QStringList Expected = Stores ? QStringList{"B=b", "C=c"} : Original;
        QCOMPARE(Settings->Stored(), Expected);
        QVERIFY(!F->isVisible());
        // The next opening starts from the store.
        Open();
        QCOMPARE(Rows(F->lstvwSearchEngines), Expected);
    }

    // The keyword column comes from the store and goes back to it on OK; the editor refuses
    // another row's keyword but takes the engine's own, and a moved engine keeps its keyword.
    void keywordsInTheList() {
        Settings->Store({"A=a", "B=b", "C=c"});
        // Keywords have a section of their own with the engine's name as the key. B gets no entry,
        // so its column must stay empty.
        Settings->Ini().WriteString(CIniSearchEngineKeywords(), "A", "ka");
        Settings->Ini().WriteString(CIniSearchEngineKeywords(), "C", "kc");
        Open();
        QTreeWidget* L = F->lstvwSearchEngines;
        const auto Keywords = [L] {
            QStringList K;
            for (int I = 0; I < L->topLevelItemCount(); ++I)
                K << L->topLevelItem(I)->text(2);
            return K;
        };
        QCOMPARE(Keywords(), QStringList({"ka", "", "kc"}));
        // Edits an engine's keyword with a double click; the editor's message, if any.
        const auto EditKeyword = [&](int Row, const QString& Typed) {
            L->setCurrentItem(L->topLevelItem(Row));
            std::vector<std::string> Messages;
            zqtest::AnswerNextModal([&](QWidget* M) {
                auto* E = dynamic_cast<TSearchEditForm*>(M);
                if (!E)
                    return;
                dlgtest::Focus(E->edtKeyword);
                E->edtKeyword->selectAll();
                // Clears the field first, so that an empty Typed removes the keyword.
                QTest::keyClick(E->edtKeyword, Qt::Key_Delete);
                QTest::keyClicks(E->edtKeyword, Typed);
                QTest::keyClick(E->edtKeyword, Qt::Key_Return);
                // Taken out of the record right here: the next edit has to start from an empty
                // record, and cleanup() fails on anything left in it.
                Messages = zqtest::RecordedExceptions();
                zqtest::RecordedExceptions().clear();
                if (!Messages.empty()) // refused: still open
                    QTest::keyClick(E->edtKeyword, Qt::Key_Escape);
            });
            // Blocks until the editor closes, so Messages is filled when it is returned.
            dlgtest::DoubleClick(L->viewport(), RowPoint(Row));
            return Messages;
        };
        const int R = RunModal(F, [&](QWidget*) {
            // A holds "ka", and "KA" for B is refused, so letter case does not count. The list
            // must be unchanged after that.
            QCOMPARE(EditKeyword(1, "KA"),
                     std::vector<std::string>{"The keyword \"KA\" is already used by the "
                                              "engine \"A\""});
            QCOMPARE(Keywords(), QStringList({"ka", "", "kc"}));
            QCOMPARE(EditKeyword(1, "kb"), std::vector<std::string>{});
            // A is given the keyword it already has, which must not count as a clash with itself.
            QCOMPARE(EditKeyword(0, "ka"), std::vector<std::string>{});
            // Removes C's keyword, which is why C has no line in the stored section below.
            QCOMPARE(EditKeyword(2, ""), std::vector<std::string>{});
            L->setCurrentItem(L->topLevelItem(0));
            dlgtest::Focus(L);
            // Moves A one row down, below B. The keyword has to go along, since it belongs to the
            // engine and not to the row.
            QTest::keyClick(L, Qt::Key_Down, Qt::AltModifier);
            QTest::mouseClick(F->btnOk, Qt::LeftButton);
        });
        QCOMPARE(R, int(mrOk));
        QCOMPARE(Settings->Stored(), QStringList({"B=b", "A=a", "C=c"}));
        // The lines follow the new order of the engines: B with its new keyword, then A; an engine
        // without a keyword writes no line.
        QCOMPARE(zqtest::SectionLines(Settings->Ini(), "Zenquil Search Engine Keywords"),
                 QStringList({"B=kb", "A=ka"}));
    }

    // An engine's suggestion address and its switch are edited in the engine's editor, come
    // from the store, go back to it on OK, and move with the engine; the switch is off for a
    // new engine until the user turns it on.
    void suggestionsInTheEditor() {
        Settings->Store({"A=a", "B=b"});
        // The address and its switch are kept in two sections, both with the engine's name as the
        // key. B has neither, which the editor shows as an empty address with the switch off.
        Settings->Ini().WriteString(CIniSearchEngineSuggestions(), "A", "http://a/s?q=%s");
        Settings->Ini().WriteString(CIniSearchEngineSuggestionsOn(), "A", "1");
        Open();
        QTreeWidget* L = F->lstvwSearchEngines;
        // Opens row Row in the editor, reports what it showed, and types Template and Switch.
        const auto Edit = [&](int Row, const QString& Template, bool Switch) {
            L->setCurrentItem(L->topLevelItem(Row));
            QString Shown;
            zqtest::AnswerNextModal([&](QWidget* M) {
                auto* E = dynamic_cast<TSearchEditForm*>(M);
                if (!E)
                    return;
                // One text for both controls: an empty address with the switch off gives " off".
                Shown =
                    E->edtSuggestions->text() + (E->chkbxSuggestions->isChecked() ? " on" : " off");
                E->edtSuggestions->setText(Template);
                E->chkbxSuggestions->setChecked(Switch);
                QTest::mouseClick(E->btnOk, Qt::LeftButton);
            });
            dlgtest::DoubleClick(L->viewport(), RowPoint(Row));
            return Shown;
        };
        const int R = RunModal(F, [&](QWidget*) {
            // The four edits build on each other. A opens as stored and is kept. B gets an address
            // with the switch off, opens again showing just that, and is then switched on. Last, A
            // is switched off but keeps its address.
            QCOMPARE(Edit(0, "http://a/s?q=%s", true), QStringLiteral("http://a/s?q=%s on"));
            QCOMPARE(Edit(1, "http://b/complete/%s", false), QStringLiteral(" off"));
            QCOMPARE(Edit(1, "http://b/complete/%s", true),
                     QStringLiteral("http://b/complete/%s off"));
            QCOMPARE(Edit(0, "http://a/s?q=%s", false), QStringLiteral("http://a/s?q=%s on"));
            L->setCurrentItem(L->topLevelItem(0));
            dlgtest::Focus(L);
            // Moves A below B, so the two sections must come back in the new order.
            QTest::keyClick(L, Qt::Key_Down, Qt::AltModifier);
            QTest::mouseClick(F->btnOk, Qt::LeftButton);
        });
        QCOMPARE(R, int(mrOk));
        QCOMPARE(Settings->Stored(), QStringList({"B=b", "A=a"}));
        QCOMPARE(zqtest::SectionLines(Settings->Ini(), "Zenquil Search Engine Suggestions"),
                 QStringList({"B=http://b/complete/%s", "A=http://a/s?q=%s"}));
        // A is switched off and therefore has no line here, while its address is still stored
        // above.
        QCOMPARE(zqtest::SectionLines(Settings->Ini(), "Zenquil Search Engine Suggestions On"),
                 QStringList({"B=1"}));
    }

    // An emptied list is stored as no engines at all, which is the same state as a store never
    // filled, so the next opening brings the defaults back.
    void allDeletedThenOkGivesTheDefaultsNextTime() {
        Settings->Store({"A=a", "B=b"});
        Open();
        const int R = RunModal(F, [&](QWidget*) {
            QTest::mouseClick(F->btnDelete, Qt::LeftButton);
            QTest::mouseClick(F->btnDelete, Qt::LeftButton);
            QTest::mouseClick(F->btnOk, Qt::LeftButton);
        });
        QCOMPARE(R, int(mrOk));
        QCOMPARE(Settings->Stored(), QStringList());
        Open();
        QCOMPARE(Rows(F->lstvwSearchEngines), Defaults());
        QCOMPARE(SelectedRow(F->lstvwSearchEngines), 0);
    }

    // Engine names are the list's keys: the editor refuses a name another row has, letter case
    // aside, and names the engine it clashes with; the edited engine's own name is no clash.
    void aNameAnotherEngineHasIsRefused_data() {
        QTest::addColumn<int>("EditedRow"); // -1: Insert
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QString>("Clash"); // empty: accepted
        QTest::addColumn<QStringList>("StoredAfter");
        const QStringList Start = {"A=a", "Google=http://g1/?q=%s", "ärger=x"};
        QTest::newRow("insert, other case") << -1 << "google"
                                            << "Google" << Start;
        QTest::newRow("insert, same spelling") << -1 << "A"
                                               << "A" << Start;
        // Letter case is ignored beyond ASCII too: "ÄRGER" clashes with "ärger".
        QTest::newRow("insert, non-ASCII case") << -1 << "ÄRGER"
                                                << "ärger" << Start;
        // Starting like "Google" is no clash: whole names are compared, so this one is added at
        // the end.
        QTest::newRow("insert, sharp s is not ss")
            << -1 << "GOOGLE ß"
            << "" << Start + QStringList{"GOOGLE ß=http://new/?q=%s"};
        QTest::newRow("edit, another row's name") << 0 << "GOOGLE"
                                                  << "Google" << Start;
        QTest::newRow("edit, its own name kept")
            << 1 << "Google"
            << "" << QStringList{"A=a", "Google=http://new/?q=%s", "ärger=x"};
        // Row 1 is compared with the other rows and not with itself, so its name may change from
        // "Google" to "GOOGLE" and the engine keeps its place.
        QTest::newRow("edit, only its letter case changed")
            << 1 << "GOOGLE"
            << "" << QStringList{"A=a", "GOOGLE=http://new/?q=%s", "ärger=x"};
    }
    // Enters the name through Insert or by editing a row, then presses OK in the dialog whether
    // the editor took the name or not, so the store shows what really got into the list.
    void aNameAnotherEngineHasIsRefused() {
        QFETCH(int, EditedRow);
        QFETCH(QString, Name);
        QFETCH(QString, Clash);
        QFETCH(QStringList, StoredAfter);
        const QStringList Start = {"A=a", "Google=http://g1/?q=%s", "ärger=x"};
        Settings->Store(Start);
        Open();
        const QString Url = QStringLiteral("http://new/?q=%s");
        bool StayedOpen = false;
        QString NameAfter, UrlAfter;
        std::vector<std::string> Messages;
        const int R = RunModal(F, [&](QWidget*) {
            zqtest::AnswerNextModal([&](QWidget* M) {
                auto* E = dynamic_cast<TSearchEditForm*>(M);
                if (!E)
                    return;
                E->edtEngineName->clear();
                QTest::keyClicks(E->edtEngineName, Name);
                E->memUrl->setPlainText(Url);
                QTest::mouseClick(E->btnOk, Qt::LeftButton);
                // A result other than mrNone means that the editor took the name. A refusal leaves
                // mrNone, and the lines below then read the open editor.
                if (E->ModalResult() != mrNone)
                    return; // accepted: the modal run ends
                StayedOpen = E->isVisible() && QApplication::activeModalWidget() == E;
                NameAfter = E->edtEngineName->text();
                UrlAfter = E->memUrl->toPlainText();
                // Ends the refused editor, since the click or key that opened it does not return
                // before that.
                QTest::mouseClick(E->btnCancel, Qt::LeftButton);
            });
            if (EditedRow < 0) {
                QTest::mouseClick(F->btnInsert, Qt::LeftButton);
            } else {
                F->lstvwSearchEngines->setCurrentItem(
                    F->lstvwSearchEngines->topLevelItem(EditedRow));
                dlgtest::Focus(F->lstvwSearchEngines);
                // F2 opens the editor for the current row, the keyboard's counterpart of the
                // double click.
                QTest::keyClick(F->lstvwSearchEngines, Qt::Key_F2);
            }
            // Moves the messages out and leaves the record empty, as cleanup() requires.
            Messages = std::exchange(zqtest::RecordedExceptions(), {});
            QTest::mouseClick(F->btnOk, Qt::LeftButton);
        });
        QCOMPARE(R, int(mrOk));
        if (Clash.isEmpty()) {
            QVERIFY(Messages.empty());
        } else {
            // The message quotes the name as the list has it: typing "google" is answered with
            // "Google".
            QCOMPARE(Messages, std::vector<std::string>{
                                   QStringLiteral("There is already an engine named \"%1\"")
                                       .arg(Clash)
                                       .toStdString()});
            QVERIFY(StayedOpen);
            QCOMPARE(NameAfter, Name);
            QCOMPARE(UrlAfter, Url);
        }
        QCOMPARE(Settings->Stored(), StoredAfter);
    }

    // What the list and the editor show is wide text, and a memo keeps line breaks and
    // no-break spaces in forms of its own; an engine nobody changed is stored as it was.
    void untouchedTextsComeBackByteForByte_data() {
        // The columns are bytes and not QString, because some rows are not valid UTF-8 and a
        // conversion to wide text and back would change them.
        QTest::addColumn<QByteArray>("Name");
        QTest::addColumn<QByteArray>("Search");
        QTest::addColumn<QByteArray>("Typed"); // at the end of the search string, in the editor
        QTest::addColumn<QByteArray>("StoredSearch");
        // For the rows without typing the stored search string must equal the one put in.
        auto Row = [](const char* Tag, const QByteArray& Name, const QByteArray& Search) {
            QTest::newRow(Tag) << Name << Search << QByteArray() << Search;
        };
        Row("CR LF", "A", "http://a/?q=%s\r\nsecond line");
        Row("lone CR", "A", "http://a/?q=%s\rx");
        // The literal is split because a hex escape takes in all hex digits that follow, and the
        // "b" would be one of them.
        Row("no-break space", "A",
            "http://a/?q=%s&x=a\xC2\xA0"
            "b");
        Row("line and paragraph separators", "A", "http://a/?q=%s\xE2\x80\xA8x\xE2\x80\xA9y");
        // The single byte FC is not valid UTF-8, so the text that the list shows cannot be turned
        // back into it.
        Row("not UTF-8", "A", "http://a/?q=%s&city=Z\xFCrich");
        Row("name not UTF-8", "Caf\xE9", "http://a/?q=%s");
        Row("name with a no-break space",
            "A\xC2\xA0"
            "B",
            "http://a/?q=%s");
        // Once the user changes the text it is what the memo shows, in its own line breaks.
        QTest::newRow("edited") << QByteArray("Caf\xE9") << QByteArray("http://a/?q=%s\r\nx")
                                << QByteArray("!") << QByteArray("http://a/?q=%s\nx!");
    }
    // Writes an engine as raw bytes, opens the dialog, leaves it with OK and compares the bytes in
    // the store. A text is written back from what was read unless the user has changed it.
    void untouchedTextsComeBackByteForByte() {
        QFETCH(QByteArray, Name);
        QFETCH(QByteArray, Search);
        QFETCH(QByteArray, Typed);
        QFETCH(QByteArray, StoredSearch);
        const AnsiString Section = CIniSearchEngines();
        // Reads the raw bytes from the settings file object, as a comparison in wide text could
        // hide a changed byte.
        auto Stored = [&] {
            TStringList Keys;
            Settings->Ini().ReadSection(Section, Keys);
            QList<QByteArray> Lines;
            for (const AnsiString& K : Keys.Lines())
                Lines << QByteArray::fromStdString(K + "=" +
                                                   Settings->Ini().ReadString(Section, K, ""));
            return Lines;
        };
        // Through the list alone, and through the editor closed with OK.
        for (const bool ThroughEditor : {false, true}) {
            // Typing needs the editor, so the row with typed text has no pass through the list
            // alone.
            if (!Typed.isEmpty() && !ThroughEditor)
                continue;
            // The first pass has written the section through OK, so the second starts by building
            // it anew.
            Settings->Ini().EraseSection(Section);
            Settings->Ini().WriteString(Section, Name.toStdString(), Search.toStdString());
            // A second engine that is not edited, to show that the row next to the edited one
            // stays as it was.
            Settings->Ini().WriteString(Section, "Other", "http://o/?q=%s");
            Open();
            const int R = RunModal(F, [&](QWidget*) {
                if (ThroughEditor) {
                    zqtest::AnswerNextModal([&](QWidget* M) {
                        auto* E = dynamic_cast<TSearchEditForm*>(M);
                        if (!E)
                            return;
                        if (!Typed.isEmpty()) {
                            dlgtest::Focus(E->memUrl);
                            // Puts the typed text behind the old one: "%s\r\nx" with "!" typed is
                            // stored as "%s\nx!". The name, which was not touched, keeps its byte
                            // E9.
                            E->memUrl->moveCursor(QTextCursor::End);
                            QTest::keyClicks(E->memUrl, QString::fromUtf8(Typed));
                        }
                        QTest::mouseClick(E->btnOk, Qt::LeftButton);
                    });
                    F->lstvwSearchEngines->setCurrentItem(F->lstvwSearchEngines->topLevelItem(0));
                    dlgtest::Focus(F->lstvwSearchEngines);
                    QTest::keyClick(F->lstvwSearchEngines, Qt::Key_F2);
                }
                QTest::mouseClick(F->btnOk, Qt::LeftButton);
            });
            QCOMPARE(R, int(mrOk));
            QCOMPARE(Stored(),
                     (QList<QByteArray>{Name + "=" + StoredSearch, "Other=http://o/?q=%s"}));
        }
    }

    void aboutIsModalOverTheDialog() {
        // Declared before the dialog runs, so that the link clicked in the About box is recorded
        // here.
        zqtest::RecordingOpener Opener;
        Settings->Store({"A=a", "B=b"});
        Open();
        bool AboutWasModalAndOwned = false, StayedOpenAfterLink = false, BackInDialog = false;
        const int R = RunModal(F, [&](QWidget*) {
            zqtest::AnswerNextModal([&](QWidget* M) {
                auto* About = dynamic_cast<TAboutForm*>(M);
                if (!About)
                    return;
                // The dialog has to own the About box, and the box has to be modal over it.
                AboutWasModalAndOwned = About->Owner() == F && About->Modal();
                QTest::mouseClick(About->Label8, Qt::LeftButton);
                Opener.WaitForCalls(1);
                StayedOpenAfterLink =
                    About->isVisible() && QApplication::activeModalWidget() == About;
                About->close();
            });
            // Returns once the About box has closed, so the next statement sees the dialog as it
            // is afterwards.
            QTest::mouseClick(F->btnAbout, Qt::LeftButton);
            // No About form may be left among the children, so the dialog frees it after showing
            // it.
            BackInDialog = QApplication::activeModalWidget() == F &&
                           F->findChildren<TAboutForm*>().isEmpty() &&
                           Rows(F->lstvwSearchEngines) == QStringList{"A=a", "B=b"};
            QTest::mouseClick(F->btnCancel, Qt::LeftButton);
        });
        QCOMPARE(R, int(mrCancel));
        QVERIFY(AboutWasModalAndOwned);
        QVERIFY(StayedOpenAfterLink);
        QVERIFY(BackInDialog);
        QCOMPARE(Opener.Calls().size(), size_t(1));
    }

    // A drop from outside the application carries no source control, which the list refuses.
    void dropFromOutsideIsRefused() {
        Settings->Store({"A=a", "B=b", "C=c"});
        Open();
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F));
        QTreeWidget* L = F->lstvwSearchEngines;
        const QPoint At = RowPoint(2);
        QMimeData Data;
        Data.setText(QStringLiteral("dragged text"));
        // The events are made by hand and sent in the order of a real drag: enter, move, drop.
        // Their data is plain text, and no drag of this program stands behind them.
        QDragEnterEvent Enter(At, Qt::CopyAction | Qt::MoveAction, &Data, Qt::LeftButton, {});
        QApplication::sendEvent(L->viewport(), &Enter);
        QDragMoveEvent Move(At, Qt::CopyAction | Qt::MoveAction, &Data, Qt::LeftButton, {});
        QApplication::sendEvent(L->viewport(), &Move);
        QVERIFY(!Move.isAccepted());
        QDropEvent Drop(At, Qt::CopyAction | Qt::MoveAction, &Data, Qt::LeftButton, {});
        // Sent although the move was refused, to show that the drop itself changes nothing either.
        QApplication::sendEvent(L->viewport(), &Drop);
        QCOMPARE(Rows(L), (QStringList{"A=a", "B=b", "C=c"}));
        QCOMPARE(SelectedRow(L), 0);
    }

    // Qt's offscreen platform ends every drag at once, so the drags by mouse run in a child
    // process: under the minimal platform (Qt's own in-process drag loop) and under Xvfb.
    void dragAndDropByMouse_data() {
        QTest::addColumn<QString>("Platform");
        QTest::newRow("minimal") << "minimal";
        QTest::newRow("xcb under Xvfb") << "xcb";
    }
    void dragAndDropByMouse() {
        QFETCH(QString, Platform);
        // Under another platform the drag class can run in this process, so a child would repeat
        // it.
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QSKIP("TstEngineDragByMouse runs in this process");
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        QSKIP("QtTest 5 moves the mouse without its pressed button, so no drag ever starts");
#endif
        QString Program = QCoreApplication::applicationFilePath();
        // The child is this same test program, told to run the one class that does the dragging.
        QStringList Args = {QStringLiteral("-class"), QStringLiteral("TstEngineDragByMouse")};
        if (Platform == QLatin1String("xcb")) {
            const QString XvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
            if (XvfbRun.isEmpty())
                QSKIP("xvfb-run is not installed");
            // xvfb-run becomes the program and the test program one of its arguments. The -a
            // option picks a free display number, and -s passes the screen's size and depth to the
            // server.
            Args = QStringList{QStringLiteral("-a"), QStringLiteral("-s"),
                               QStringLiteral("-screen 0 1280x1024x24"), Program} +
                   Args;
            Program = XvfbRun;
        }
        QProcess Child;
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        // Overrides the inherited platform; with "offscreen" the child would skip its tests.
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), Platform);
        // A list view needs no OpenGL; without it no GL driver is loaded, which would keep
        // its allocations past exit.
        Env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
        Child.setProcessEnvironment(Env);
        // Both output streams come in one text, which a failing check below prints.
        Child.setProcessChannelMode(QProcess::MergedChannels);
        Child.start(Program, Args);
        QVERIFY2(Child.waitForStarted(), qPrintable(Child.errorString()));
        if (!Child.waitForFinished(120000)) {
            Child.kill();
            // Waits for the killed child to end, since a QProcess should not be destroyed while
            // its process runs.
            Child.waitForFinished();
            QFAIL("the drag tests did not finish");
        }
        const QString Output = QString::fromLocal8Bit(Child.readAll());
        // A crash and a failed test both end here, with the child's output as the message.
        QVERIFY2(Child.exitStatus() == QProcess::NormalExit && Child.exitCode() == 0,
                 qPrintable(Output));
        // The exit code alone is not enough, because a run whose tests were all skipped also exits
        // with 0; the totals have to show that nothing was left out.
        QVERIFY2(Output.contains(QLatin1String(" 0 failed, 0 skipped")), qPrintable(Output));
    }
};

ZQ_TEST(TstSearchEngineForm)
#include "tst_SearchEngineFrm.moc"
