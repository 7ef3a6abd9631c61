#pragma once
// Which language a file is in, told by its name, and the lexer that colours it.
#include <QString>

class QObject;
class QsciLexer;

// "C++", "Python", ... for the file's name, or an empty string for plain text.
QString LanguageOfFile(const QString& FileName);
// A new lexer for a language LanguageOfFile gives (nullptr for plain text), owned by Parent.
QsciLexer* CreateLexer(const QString& Language, QObject* Parent);
