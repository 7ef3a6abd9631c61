/*
 * Tells a file's language from its name alone, without opening the file, and makes the matching
 * syntax lexer. One table drives the lookup, and the language string it yields is the only link to
 * the lexer factory, so the two must spell it alike. TEditorTab::SetLanguage calls them in turn
 * and skips the factory for plain text and large files.
 */
#include "EditorLanguage.h"

#include <QFileInfo>
#include <Qsci/qscilexerbash.h>
#include <Qsci/qscilexercmake.h>
#include <Qsci/qscilexercpp.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerjson.h>
#include <Qsci/qscilexermarkdown.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qscilexerproperties.h>
#include <Qsci/qscilexerpython.h>
#include <Qsci/qscilexerxml.h>
#include <array>

namespace {
struct TLanguageRule {
    const char* Language;
    // Suffixes (lower case, without the dot) and whole file names that mark it.
    std::initializer_list<const char*> Suffixes;
    // Compared with their case and leading dot kept, so "cmakelists.txt" does not match
    // "CMakeLists.txt".
    std::initializer_list<const char*> Names;
};

// Order matters where a suffix is listed twice: "ts" is under JavaScript and XML, and the upper
// row gets it. A new row needs the array size raised and a branch in CreateLexer.
const std::array<TLanguageRule, 11> Rules{{
    {"C++",
     {"c", "cc", "cpp", "cxx", "c++", "h", "hh", "hpp", "hxx", "h++", "ipp", "inl", "tcc"},
     {}},
    {"Python", {"py", "pyw", "pyi"}, {"SConstruct", "SConscript"}},
    {"Pascal", {"pas", "pp", "dpr", "dpk", "lpr", "inc"}, {}},
    {"JavaScript", {"js", "mjs", "cjs", "jsx", "ts", "tsx", "mts", "cts"}, {}},
    {"Shell", {"sh", "bash", "zsh", "ksh"}, {".bashrc", ".profile", ".bash_profile"}},
    {"CMake", {"cmake"}, {"CMakeLists.txt"}},
    {"Markdown", {"md", "markdown", "mkd"}, {}},
    {"INI", {"ini", "cfg", "conf", "desktop", "properties", "toml"}, {}},
    {"XML", {"xml", "ui", "qrc", "ts", "svg", "xsd", "xsl", "xslt", "plist"}, {}},
    {"HTML", {"html", "htm", "xhtml"}, {}},
    {"JSON", {"json", "jsonc", "geojson"}, {}},
}};
} // namespace

QString LanguageOfFile(const QString& FileName) {
    const QFileInfo Info(FileName);
    const QString Name = Info.fileName();
    // Whole names go first: "CMakeLists.txt" would otherwise be looked up as "txt", which no rule
    // has.
    for (const TLanguageRule& R : Rules)
        for (const char* N : R.Names)
            if (Name == QLatin1String(N))
                return QString::fromLatin1(R.Language);
    // Only the part after the last dot counts, in any case: "Main.test.CPP" gives "cpp", hence
    // C++.
    const QString Suffix = Info.suffix().toLower();
    if (Suffix.isEmpty())
        return {};
    // The first rule wins: ".ts" is TypeScript far more often than a Qt translation file.
    for (const TLanguageRule& R : Rules)
        for (const char* S : R.Suffixes)
            if (Suffix == QLatin1String(S))
                return QString::fromLatin1(R.Language);
    return {};
}

QsciLexer* CreateLexer(const QString& Language, QObject* Parent) {
    if (Language == QLatin1String("C++"))
        return new QsciLexerCPP(Parent);
    if (Language == QLatin1String("Python"))
        return new QsciLexerPython(Parent);
    if (Language == QLatin1String("Pascal"))
        return new QsciLexerPascal(Parent);
    if (Language == QLatin1String("JavaScript"))
        return new QsciLexerJavaScript(Parent);
    if (Language == QLatin1String("Shell"))
        return new QsciLexerBash(Parent);
    if (Language == QLatin1String("CMake"))
        return new QsciLexerCMake(Parent);
    if (Language == QLatin1String("Markdown"))
        return new QsciLexerMarkdown(Parent);
    if (Language == QLatin1String("INI"))
        return new QsciLexerProperties(Parent);
    if (Language == QLatin1String("XML"))
        return new QsciLexerXML(Parent);
    if (Language == QLatin1String("HTML"))
        return new QsciLexerHTML(Parent);
    if (Language == QLatin1String("JSON"))
        return new QsciLexerJSON(Parent);
    // An empty string ends here, as does a language without a branch above; the editor then shows
    // uncoloured text.
    return nullptr;
}
