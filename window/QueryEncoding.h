#pragma once
// The query encoder's path for processors without AVX2, callable on its own so that tests and
// the fuzz target can hold it against the byte-by-byte reference on any machine.
// EncodeSearchQuery and EncodeSearchQueryBetween (SearchEngines.h) pick the fastest path at
// run time.
#include <string_view>

#include "Text.h"

AnsiString EncodeSearchQueryPortable(const AnsiString& Query);
AnsiString EncodeSearchQueryBetweenPortable(std::string_view Before, const AnsiString& Query,
                                            std::string_view After);
