#pragma once
// The windows' state as the add-in writes it (an INI file's sections) kept in a Kate session:
// each section becomes a group below the plugin's session group, each key an entry of it.
class KConfigGroup;
class TMemIniFile;

namespace katehost {

// Replaces what Group holds with every section of State.
void WriteSessionState(const TMemIniFile& State, KConfigGroup& Group);
// Replaces what State holds with the sections kept under Group.
void ReadSessionState(const KConfigGroup& Group, TMemIniFile& State);

} // namespace katehost
