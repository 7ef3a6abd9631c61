#pragma once
// The query encoder's path for processors without AVX2, callable on its own so that tests and
// the fuzz target can hold it against the byte-by-byte reference on any machine.
// EncodeSearchQuery (SearchEngines.h) picks the fastest path at run time.
#include "Text.h"

AnsiString EncodeSearchQueryPortable(const AnsiString& Query);
