#pragma once
// The controls the forms use. Where a Qt class already behaves as the form needs, it is used
// under the framework's name; what Qt lacks (anchors, alignment, modal results, default
// buttons, handlers bound by name) comes from dynamic properties the layer reads.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include "VclExport.h"

using TPanel = QFrame;
using TLabel = QLabel;
using TComboBox = QComboBox;
using TSpeedButton = QToolButton;
using TButton = QPushButton;
using TEdit = QLineEdit;
using TMemo = QPlainTextEdit;
using TCheckBox = QCheckBox;
using TListView = QTreeWidget;
using TListItem = QTreeWidgetItem;
using TPopupMenu = QMenu;
using TMenuItem = QAction;
using TAction = QAction;
using TWinControl = QWidget;
using TControl = QWidget;

using TKeyCode = unsigned short;
using TShiftState = int;  // Qt::KeyboardModifiers as an int, so handlers bind by name

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

// Layout properties the layer understands (also settable from code):
//   "Align"   : "alTop" | "alClient" | ...
//   "Anchors" : "akLeft,akTop,akRight,akBottom" (any subset; without it akLeft,akTop)
//   "ModalResult": int, on buttons
//   "Default" / "Cancel": bool, on buttons
//   "WantReturns": bool, on memos (false: Enter goes to the default button)
//   "FontName" / "FontHeight": the font (height negative for pixels, positive for points)
//   "On<Event>": the name of the form's slot to call
namespace vcl {
// Re-applies alignment and anchors of Parent's children after code changed a size.
VCL_EXPORT void Realign(QWidget* Parent);
// Sets the control's alignment as the layout property would.
VCL_EXPORT void SetAlign(QWidget* Control, TAlign Align);
// Shows Menu when the user asks for a context menu on Control (right click, menu key).
VCL_EXPORT void SetPopupMenu(QWidget* Control, QMenu* Menu);
// The framework's virtual-key code of a Qt key (Enter 13, Esc 27, Tab 9, 'A'..'Z', ...).
VCL_EXPORT TKeyCode VirtualKeyOf(int QtKey);
}  // namespace vcl

constexpr TKeyCode KeyTab = 9;
constexpr TKeyCode KeyReturn = 13;
constexpr TKeyCode KeyEscape = 27;

#include <vector>

// An ordered list of actions (not owning them; they belong to their form).
class VCL_EXPORT TActionList {
public:
    void Add(QAction* Action) { FActions.push_back(Action); }
    int Count() const { return int(FActions.size()); }
    QAction* Actions(int Index) const { return FActions.at(size_t(Index)); }

private:
    std::vector<QAction*> FActions;
};
