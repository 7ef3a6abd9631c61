#include "SearchEngines.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <string_view>

#include "HostServices.h"
#include "IniFile.h"
#include "ZenquilFrm.h"

AnsiString CIniSection() {
    //: Name of a section in the IDE's desktop file and the add-in's registration name. It is
    //: part of the file format: do not translate it.
    return FromWide(QCoreApplication::translate("ZenquilFrm", "Zenquil"));
}

AnsiString CIniSearchEngines() {
    //: Name of the section of the IDE's settings file that holds the engine list. It is part
    //: of the file format: do not translate it.
    return FromWide(QCoreApplication::translate("ZenquilFrm", "Zenquil SearchEngines"));
}

AnsiString CIniSearchEngineSuggestions() {
    //: Name of the section of the IDE's settings file that holds each engine's suggestion
    //: template. It is part of the file format: do not translate it.
    return FromWide(QCoreApplication::translate("ZenquilFrm", "Zenquil Search Engine Suggestions"));
}

AnsiString CIniSearchEngineSuggestionsOn() {
    //: Name of the section of the IDE's settings file that lists the engines whose
    //: suggestions are switched on. It is part of the file format: do not translate it.
    return FromWide(
        QCoreApplication::translate("ZenquilFrm", "Zenquil Search Engine Suggestions On"));
}

AnsiString CIniSearchEngineKeywords() {
    //: Section of the IDE's settings file holding each engine's keyword. Part of the file
    //: format: do not translate it.
    return FromWide(QCoreApplication::translate("ZenquilFrm", "Zenquil Search Engine Keywords"));
}

namespace {

AnsiString SKeywordHasSpace() {
    return FromWide(
        QCoreApplication::translate("SearchEditFrm", "A keyword must not contain spaces"));
}

AnsiString SKeywordTaken() {
    return FromWide(QCoreApplication::translate(
        "SearchEditFrm", "The keyword \"%1\" is already used by the engine \"%2\""));
}

// Any kind of space, the non-breaking ones included: a keyword ends at the first space typed.
bool HasWhiteSpace(std::string_view Text) {
    const QString Wide = ToWide(Text);
    return std::any_of(Wide.begin(), Wide.end(), [](QChar C) { return C.isSpace(); });
}

// ---- Default engines

AnsiString SEngineMsdn() {
    return FromWide(QCoreApplication::translate("ZenquilFrm", "MSDN"));
}
AnsiString SEngineGoogle() {
    return FromWide(QCoreApplication::translate("ZenquilFrm", "Google"));
}
AnsiString SEngineQuarvel() {
    return FromWide(QCoreApplication::translate("ZenquilFrm", "Quarvel Community"));
}
AnsiString SEngineDeja() {
    return FromWide(QCoreApplication::translate("ZenquilFrm", "Deja.com"));
}
AnsiString SEngineAltaVista() {
    return FromWide(QCoreApplication::translate("ZenquilFrm", "AltaVista"));
}
AnsiString SEngineYahoo() {
    return FromWide(QCoreApplication::translate("ZenquilFrm", "Yahoo!"));
}
AnsiString SEngineExcite() {
    return FromWide(QCoreApplication::translate("ZenquilFrm", "Excite"));
}
AnsiString SEngineNorthernLight() {
    return FromWide(QCoreApplication::translate("ZenquilFrm", "Northern Light"));
}

enum TServer {
    svMsdn,
    svGoogle,
    svQuarvel,
    svDeja,
    svAltaVista,
    svYahoo,
    svExcite,
    svNorthernLight
};

// The public search server of each default engine; both variants of an engine share it.
constexpr std::array<std::string_view, 8> CServerHosts = {
    "search.microsoft.com",          // svMsdn
    "www.google.com",                // svGoogle
    "community.quarvel.example.org", // svQuarvel
    "www.deja.com",                  // svDeja
    "www.altavista.com",             // svAltaVista
    "search.yahoo.com",              // svYahoo
    "search.excite.com",             // svExcite
    "www.northernlight.com",         // svNorthernLight
};

constexpr std::string_view CMsdnSearch =
    "/us/dev/default.asp?so=RECCNT&qu=%s&boolean=ALL&chkM=on"
    "&chkM_0=on&chkM_1=on&chkM_2=on&chkM_3=on&chkM_4=on&chkM_5=on&chkM_6=on&chkM_7=on"
    "&chkM_8=on&chkM_9=on&chkM_10=on&chkM_11=on&chkM_12=on&chkM_13=on&chkM_14=on&chkM_15=on"
    "&chkM_16=on&chkM_17=on&chkM_18=on&chkS=on"
    "&chkS_0=on&chkS_1=on&chkS_2=on&chkS_3=on&chkS_4=on&chkS_5=on&chkS_6=on&chkS_7=on"
    "&chkS_8=on&chkS_9=on&chkS_10=on&chkS_11=on&chkS_12=on&chkS_13=on&chkS_14=on&chkS_15=on"
    "&chkA_0=on&chkA_1=on&chkA_2=on&chkA_3=on&chkA_4=on&chkA_5=on&chkA_6=on"
    "&chkP_0=on&chkP_1=on&chkP_2=on&chkP_3=on&chkP_4=on&chkP_5=on&chkP_6=on&chkP_7=on"
    "&chkP_8=on&chkP_9=on&chkP_10=on&chkP_11=on&chkP_12=on&chkP_13=on&chkP_14=on&chkP_15=on"
    "&chkP_16=on&chkK=on&p=1&nq=NEW";
constexpr std::string_view CGoogleSearch = "/search?q=%s";
// "%25" is an encoded percent sign of the template itself.
constexpr std::string_view CQuarvelSearch =
    "/query.html?col=nowebdsp&qt=%s&qs=&qc=&pw=100%25&ws=0&la=&qm=0&st=1&nh=10&lk=1&rf=0&oq=&rq=0";
constexpr std::string_view CDejaSearch =
    "/dnquery.xp?preserve=1&QRY=%s&ST=MS&svcclass=dnserver&DBS=2";

struct TDefaultEngine {
    AnsiString (*Name)();
    TServer Server;
    std::string_view InWindow;  // path, query and fragment when results show in the window
    std::string_view Elsewhere; // the same for the system browser
};

constexpr TDefaultEngine CDefaultEngines[] = {
    {SEngineMsdn, svMsdn, CMsdnSearch, CMsdnSearch},
    {SEngineGoogle, svGoogle, CGoogleSearch, CGoogleSearch},
    {SEngineQuarvel, svQuarvel, CQuarvelSearch, CQuarvelSearch},
    {SEngineDeja, svDeja, CDejaSearch, CDejaSearch},
    {SEngineAltaVista, svAltaVista,
     "/cgi-bin/query?pg=n200&stype=stext&user=msn&poa=msn&q=%s&stq=0", "/cgi-bin/query?q=%s"},
    {SEngineYahoo, svYahoo, "/search?o=1&m=i&a=fd&p=%s", "/bin/search?p=%s"},
    {SEngineExcite, svExcite, "/search.gw?trace=1&look=ie40&search=%s", "/search.gw?search=%s"},
    {SEngineNorthernLight, svNorthernLight,
     "/nlquery.fcg?qr=%s&si=&cb=0&cc=&us=025&dx=1007#resultsresults",
     "/nlquery.fcg?cb=0&qr=%s&orl="},
};

void SetDefaultEngines(TStringList& List) {
    const bool InWindow = ::ZenquilForm && ::ZenquilForm->FUseSameWindow;
    for (const TDefaultEngine& E : CDefaultEngines) {
        const std::string_view Host = CServerHosts[E.Server];
        const std::string_view Target = InWindow ? E.InWindow : E.Elsewhere;
        AnsiString Search;
        Search.reserve(7 + Host.size() + Target.size());
        Search.append("http://").append(Host).append(Target);
        List.SetValues(E.Name(), Search);
    }
}

// The IDE's settings file, or nullptr when the IDE offers none.
TCustomIniFile* SettingsFile() {
    return IDEIniFile ? IDEIniFile() : nullptr;
}

} // namespace

void LoadSearchEngines(TStringList& List) {
    TCustomIniFile* Ini = SettingsFile();
    if (!Ini)
        return;
    const AnsiString Section = CIniSearchEngines();
    {
        // The section hands out each key once, letter case aside, so setting the values one
        // after another only appends: each line goes straight in, built once from the name and
        // the text, with no lookup by name, in the memory of a line the list had. A key with
        // "=" in it makes a line whose name is the text before that "=", which a later key may
        // have, so from the first such key on the values are set one by one. An empty text
        // adds nothing: setting an empty value is a removal. What was read when the file
        // fails stays, and nothing else.
        TStringList::TRefill Refill(List);
        bool Appends = true;
        if (Ini->SectionExists(Section))
            Ini->ForEachEntry(Section, [&](std::string_view Name, std::string_view Value) {
                if (Appends && Name.find('=') != std::string_view::npos) {
                    Appends = false;
                    Refill.End();
                }
                if (!Appends)
                    List.SetValues(Name, Value);
                else if (!Value.empty())
                    Refill.Add(Name, Value);
            });
    }
    if (List.Count() < 1)
        SetDefaultEngines(List);
}

void SaveSearchEngines(const TStringList& List) {
    TCustomIniFile* Ini = SettingsFile();
    if (!Ini)
        return;
    const AnsiString Section = CIniSearchEngines();
    Ini->EraseSection(Section);
    for (int I = 0; I < List.Count(); ++I) {
        const AnsiString Name = List.Names(I);
        Ini->WriteString(Section, Name, List.Values(Name));
    }
}

namespace {

void ReadSectionInto(TCustomIniFile& Ini, const AnsiString& Section, TStringList& List) {
    List.Clear();
    Ini.ForEachEntry(Section, [&List](std::string_view Name, std::string_view Value) {
        List.SetValues(Name, Value);
    });
}

void WriteSection(TCustomIniFile& Ini, const AnsiString& Section, const TStringList& List) {
    Ini.EraseSection(Section);
    for (int I = 0; I < List.Count(); ++I) {
        const AnsiString Name = List.Names(I);
        const AnsiString Value = List.Values(Name);
        if (!Name.empty() && !Value.empty())
            Ini.WriteString(Section, Name, Value);
    }
}

} // namespace

void LoadEngineSuggestions(TStringList& Templates, TStringList& SwitchedOn) {
    TCustomIniFile* Ini = SettingsFile();
    if (!Ini)
        return;
    ReadSectionInto(*Ini, CIniSearchEngineSuggestions(), Templates);
    ReadSectionInto(*Ini, CIniSearchEngineSuggestionsOn(), SwitchedOn);
}

void SaveEngineSuggestions(const TStringList& Templates, const TStringList& SwitchedOn) {
    TCustomIniFile* Ini = SettingsFile();
    if (!Ini)
        return;
    WriteSection(*Ini, CIniSearchEngineSuggestions(), Templates);
    WriteSection(*Ini, CIniSearchEngineSuggestionsOn(), SwitchedOn);
}

void LoadSearchEngineKeywords(TStringList& List) {
    if (TCustomIniFile* Ini = SettingsFile())
        ReadSectionInto(*Ini, CIniSearchEngineKeywords(), List);
}

void SaveSearchEngineKeywords(const TStringList& List) {
    if (TCustomIniFile* Ini = SettingsFile())
        WriteSection(*Ini, CIniSearchEngineKeywords(), List);
}

AnsiString EngineOfKeyword(const TStringList& Engines, const TStringList& Keywords,
                           std::string_view Keyword) {
    if (Keyword.empty())
        return {};
    for (int I = 0; I < Keywords.Count(); ++I) {
        const AnsiString Name = Keywords.Names(I);
        if (SameText(Keywords.ValueFromIndex(I), Keyword) && Engines.IndexOfName(Name) >= 0)
            return Engines.Names(Engines.IndexOfName(Name));
    }
    return {};
}

AnsiString KeywordRefusal(const TStringList& OtherKeywords, std::string_view Keyword) {
    if (Keyword.empty())
        return {};
    if (HasWhiteSpace(Keyword))
        return SKeywordHasSpace();
    for (int I = 0; I < OtherKeywords.Count(); ++I)
        if (SameText(OtherKeywords.ValueFromIndex(I), Keyword))
            return FromWide(
                ToWide(SKeywordTaken()).arg(ToWide(Keyword), ToWide(OtherKeywords.Names(I))));
    return {};
}

TKeywordQuery SplitKeywordQuery(std::string_view Text) {
    const size_t Space = Text.find(' ');
    if (Space == std::string_view::npos)
        return {AnsiString(Text), {}};
    return {AnsiString(Text.substr(0, Space)), AnsiString(Text.substr(Space + 1))};
}

AnsiString SearchURL(std::string_view Search, const AnsiString& Query) {
    const size_t P = Search.find("%s");
    if (P == std::string_view::npos)
        return AnsiString(Search);
    return EncodeSearchQueryBetween(Search.substr(0, P), Query, Search.substr(P + 2));
}
