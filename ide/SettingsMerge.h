#pragma once
// Three-way merge of the settings file, for IDEs that share one: section and key level.
#include "IniFile.h"

// Applies to Theirs (the file as it is on disk now) what Ours changed since Base (the file as
// this IDE last read or wrote it): keys added, keys changed (value, or the letter case of the
// name) and keys removed, section by section. A section Ours erased and wrote again (the add-in
// does that with its engine list on every save) counts only with the keys that differ from
// Base. Everything else stays as Theirs has it, comments included. A key both sides changed
// gets Ours' value, as does one Ours changed and Theirs removed: the later writer wins.
// Order: a section Ours reordered takes Ours' order, with keys only Theirs added after the key
// they follow there; otherwise Theirs' order, with keys only Ours added after the key they
// follow in Ours (at the front when they follow none).
void MergeSettings(const TMemIniFile& Base, const TMemIniFile& Ours, TMemIniFile& Theirs);
