#pragma once
// INI files: sections and keys in file order, looked up letter case aside, every text read
// back exactly as written, comments and unknown sections kept, atomic writes to disk.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "StringList.h"
#include "Text.h"

class VCL_EXPORT EIniFileException : public Exception {
public:
    using Exception::Exception;
};

// What a section's entries are handed to: a reference to any callable taking a name and a
// value, kept as a pointer and a function, so that a call costs no copy of the callable and no
// allocation as a std::function could.
class TIniEntryVisitor {
public:
    template <class Callable>
    requires(!std::is_same_v<std::remove_cvref_t<Callable>, TIniEntryVisitor> &&
             std::is_invocable_v<Callable&, std::string_view, std::string_view>)
        TIniEntryVisitor(Callable&& Visit)
        : FCallable(const_cast<void*>(static_cast<const void*>(&Visit))),
          FCall([](void* C, std::string_view Name, std::string_view Value) {
              (*static_cast<std::remove_reference_t<Callable>*>(C))(Name, Value);
          }) {}
    void operator()(std::string_view Name, std::string_view Value) const {
        FCall(FCallable, Name, Value);
    }

private:
    void* FCallable;
    void (*FCall)(void*, std::string_view, std::string_view);
};

class VCL_EXPORT TCustomIniFile {
public:
    explicit TCustomIniFile(const AnsiString& FileName) : FFileName(FileName) {}
    virtual ~TCustomIniFile() = default;
    const AnsiString& FileName() const { return FFileName; }

    virtual bool SectionExists(std::string_view Section) const = 0;
    virtual bool ValueExists(std::string_view Section, std::string_view Ident) const = 0;
    virtual AnsiString ReadString(std::string_view Section, std::string_view Ident,
                                  std::string_view Default) const = 0;
    virtual void WriteString(std::string_view Section, std::string_view Ident,
                             std::string_view Value) = 0;
    // Key names of a section in file order, replacing what Strings held.
    virtual void ReadSection(std::string_view Section, TStringList& Strings) const = 0;
    virtual void ReadSections(TStringList& Strings) const = 0;
    // Each key of a section in file order with its text: what ReadSection lists and ReadString
    // reads for each, in one pass. The views are valid while Visit runs; Visit must not change
    // the file. This one is built from those two; a file that holds its text hands out views
    // of it without building a string for each.
    virtual void ForEachEntry(std::string_view Section, TIniEntryVisitor Visit) const;
    virtual void EraseSection(std::string_view Section) = 0;
    virtual void DeleteKey(std::string_view Section, std::string_view Ident) = 0;
    virtual void UpdateFile() = 0;

    // Booleans in the file's own form: "1" and "0"; reading also takes any other integer
    // (non-zero is true) and true/false, yes/no, on/off in any letter case.
    bool ReadBool(std::string_view Section, std::string_view Ident, bool Default) const;
    void WriteBool(std::string_view Section, std::string_view Ident, bool Value);
    int ReadInteger(std::string_view Section, std::string_view Ident, int Default) const;
    void WriteInteger(std::string_view Section, std::string_view Ident, int Value);

private:
    AnsiString FFileName;
};

// Writes Text as the file Path as TMemIniFile::UpdateFile does: atomically and synced, through
// a link to its target, keeping the owner and mode; nothing when the file holds Text already.
// Throws EIniFileException. For a caller that hands the finished text to another thread.
VCL_EXPORT void WriteFileAtomically(const std::string& Path, std::string_view Text);

// How a parse finds each line's end, its first "=" and its backslashes: the fastest way this
// processor has (what every parse uses unless told), the way every processor of its kind has,
// or byte by byte. Each reads every text alike; the fuzz target compares them. Set it before
// any parse, not beside one on another thread.
enum class TIniLineScan { Fastest, Portable, ByteByByte };
VCL_EXPORT void SetIniLineScan(TIniLineScan Scan);

// Where a save of Path writes: Path itself, or what the symbolic links it is lead to, whether
// or not that file exists yet.
VCL_EXPORT std::string IniFileSaveTarget(const std::string& Path);

// The whole file held in memory; UpdateFile writes it to disk atomically. A file that does
// not exist reads as empty; one that exists but cannot be read throws EIniFileException
// (reading it as empty would overwrite it on the next save), and so does anything but a
// regular file, or one larger than 64 MiB. Saving never replaces anything but a regular file.
// Failures to write throw EIniFileException and keep the data.
class VCL_EXPORT TMemIniFile : public TCustomIniFile {
public:
    explicit TMemIniFile(const AnsiString& FileName);
    // A file of that name that is not read: it holds Text and counts as unchanged. For a
    // caller that could not read the file and must go on without it.
    TMemIniFile(const AnsiString& FileName, std::string_view Text);
    ~TMemIniFile() override;

    bool SectionExists(std::string_view Section) const override;
    bool ValueExists(std::string_view Section, std::string_view Ident) const override;
    AnsiString ReadString(std::string_view Section, std::string_view Ident,
                          std::string_view Default) const override;
    void WriteString(std::string_view Section, std::string_view Ident,
                     std::string_view Value) override;
    void ReadSection(std::string_view Section, TStringList& Strings) const override;
    void ReadSections(TStringList& Strings) const override;
    // Changing the file from inside Visit throws EIniFileException.
    void ForEachEntry(std::string_view Section, TIniEntryVisitor Visit) const override;
    void EraseSection(std::string_view Section) override;
    void DeleteKey(std::string_view Section, std::string_view Ident) override;
    void UpdateFile() override;

    // Changed since the last load or UpdateFile.
    bool Modified() const;
    // Drops what is held and reads the file again.
    void Reload();
    // The file as text, and the same parser fed from text (the in-memory and the disk file
    // share one parser). Warnings about malformed lines come back in Warnings when given.
    AnsiString ToText() const;
    void SetText(std::string_view Text, TStringList* Warnings = nullptr);

private:
    struct Data;
    std::unique_ptr<Data> D;
};
