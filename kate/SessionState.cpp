#include "SessionState.h"

#include <KConfigGroup>
#include <algorithm>

#include "IniFile.h"

namespace katehost {
namespace {
// KConfig keeps no order of keys (it lists them sorted); numbered keys, as lists are kept,
// come back in the order of their numbers, others after them by name.
bool KeyBefore(const QString& A, const QString& B) {
    bool ANumber = false, BNumber = false;
    const qulonglong AValue = A.toULongLong(&ANumber), BValue = B.toULongLong(&BNumber);
    if (ANumber && BNumber && AValue != BValue)
        return AValue < BValue;
    if (ANumber != BNumber)
        return ANumber;
    return A < B;
}
} // namespace

void WriteSessionState(const TMemIniFile& State, KConfigGroup& Group) {
    for (const QString& Old : Group.groupList())
        Group.group(Old).deleteGroup();
    Group.deleteGroup(); // its own entries too; the group comes back with the first write
    TStringList Sections;
    State.ReadSections(Sections);
    for (int S = 0; S < Sections.Count(); ++S) {
        const AnsiString Section = Sections.Strings(S);
        KConfigGroup Sub = Group.group(ToWide(Section));
        State.ForEachEntry(Section, [&Sub](std::string_view Key, std::string_view Value) {
            Sub.writeEntry(ToWide(Key), ToWide(Value));
        });
    }
}

void ReadSessionState(const KConfigGroup& Group, TMemIniFile& State) {
    State.SetText("");
    for (const QString& Section : Group.groupList()) {
        const KConfigGroup Sub = Group.group(Section);
        QStringList Keys = Sub.keyList();
        std::sort(Keys.begin(), Keys.end(), KeyBefore);
        for (const QString& Key : Keys)
            State.WriteString(FromWide(Section), FromWide(Key),
                              FromWide(Sub.readEntry(Key, QString())));
    }
}

} // namespace katehost
