#pragma once
// The engine store in the IDE's settings file, its eight defaults, and the encoding of a
// query for the query part of a search URL. Kept apart from the search window so that the
// dialogs can use the store without depending on the window.
#include <string_view>

#include "StringList.h"
#include "Text.h"

// Section names: the window's registration and desktop section, and the engine list's
// section in the settings file.
AnsiString CIniSection();
AnsiString CIniSearchEngines();
// Sections beside the engine list: each engine's suggestion template (engine name = template,
// "%s" standing for what is typed so far) and the engines whose suggestions are switched on
// (engine name = 1). An engine in neither has no suggestions; older readers ignore both.
AnsiString CIniSearchEngineSuggestions();
AnsiString CIniSearchEngineSuggestionsOn();

// Letters, digits and ! $ ' ( ) * - . @ _ pass through, a space becomes "+", every other
// byte "%XX" (upper-case hex). A zero byte ends the query.
AnsiString EncodeSearchQuery(const AnsiString& Query);
// Before, the encoding of Query and After, in a string allocated once: a search URL, with no
// string of the encoding made and copied on the way.
AnsiString EncodeSearchQueryBetween(std::string_view Before, const AnsiString& Query,
                                    std::string_view After);

// Fills List from the settings file, or with the defaults when nothing is stored there.
// Without a settings file the list is left as it is.
void LoadSearchEngines(TStringList& List);
// Replaces the stored engine list with List. Without a settings file nothing is stored.
void SaveSearchEngines(const TStringList& List);

// Fills Templates (engine=template) and SwitchedOn (engine=1) from the settings file; both
// are emptied first. Without a settings file they are left as they are.
void LoadEngineSuggestions(TStringList& Templates, TStringList& SwitchedOn);
// Replaces both stored sections. Without a settings file nothing is stored.
void SaveEngineSuggestions(const TStringList& Templates, const TStringList& SwitchedOn);

// Each engine's keyword, in a section of its own beside the engine list (engine name =
// keyword); an engine without one has no line. Load empties List first; without a settings
// file List is left as it is and nothing is stored.
AnsiString CIniSearchEngineKeywords();
void LoadSearchEngineKeywords(TStringList& List);
void SaveSearchEngineKeywords(const TStringList& List);

// The engine among Engines whose keyword in Keywords is Keyword, letter case aside; empty when
// none is. Keywords of engines not in Engines do not count.
AnsiString EngineOfKeyword(const TStringList& Engines, const TStringList& Keywords,
                           std::string_view Keyword);

// Why Keyword cannot be given to an engine whose fellows have OtherKeywords ("engine
// name=keyword"), naming the engine that has it; or that it holds a space. Empty when it can:
// an empty keyword is no keyword, and allowed.
AnsiString KeywordRefusal(const TStringList& OtherKeywords, std::string_view Keyword);

// A query typed as "keyword rest": the text before the first space and everything after that
// space. Without a space the whole text is the keyword and the rest is empty.
struct TKeywordQuery {
    AnsiString Keyword;
    AnsiString Rest;
};
TKeywordQuery SplitKeywordQuery(std::string_view Text);

// The URL a search of Query builds from the search string Search: its first "%s" replaced by
// the encoded query; without one, the search string unchanged.
AnsiString SearchURL(std::string_view Search, const AnsiString& Query);
