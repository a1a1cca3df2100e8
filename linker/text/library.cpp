// Library selection: sorts the inputs by extension, indexes every archive module by its
// symbol lines, marks the modules the program needs and copies them, in archive order,
// into the extracted library that replaces the archives at the end of the input list.
// Every input is read into memory here (its entry keeps the bytes for both passes); the
// object files are scanned for symbol lines only when an archive is on the list, and the
// extracted library is made in memory. Its temporary file is only reserved: the name, and
// the error when it cannot be made, are what a user can see of it.
#include "linker/text/library.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "linker/text/inputs.h"
#include "linker/common/line_source.h"
#include "linker/text/settings.h"
#include "linker/common/diagnostics.h"

namespace {

// Symbol, header and name lines must fit in one piece to be recognised.
constexpr size_t INDEX_PIECE_CHARS = 255;

struct Archive {
    LineSource source;  // over the archive's bytes, kept by its input entry
};

struct LibraryModule {
    std::string name;
    uint64_t offset = 0;                  // the line after ".start"
    std::vector<std::string> references;  // reading order; walked newest first
    Archive* archive = nullptr;
    bool needed = false;
};

struct Libraries {
    std::deque<LibraryModule> records;        // every record made, also ones a later H replaced
    std::vector<LibraryModule*> modules;      // complete modules, archive order
    // First definition of each name wins; a null owner is a definition outside any archive
    // module, which can never be pulled in.
    std::unordered_map<std::string, LibraryModule*> definitions;
    std::vector<std::string> needed;          // references of the object files, reading order
    std::deque<Archive> archives;
};
Libraries libraries;

struct Piece {
    char text[INDEX_PIECE_CHARS + 1];
    size_t length = 0;
    bool startsWith(std::string_view prefix) const {
        return length >= prefix.size() && std::memcmp(text, prefix.data(), prefix.size()) == 0;
    }
};

bool readPiece(LineSource& source, Piece& piece) {
    piece.length = source.readPiece(piece.text, INDEX_PIECE_CHARS);
    return piece.length > 0;
}

bool isWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

struct LibrarySymbol {
    std::string name;
    bool reference;
};

// "S", white space, the name up to the next white space, white space, the type letter.
LibrarySymbol parseSymbolLine(const Piece& piece) {
    const char* p = piece.text + 1;
    const char* end = piece.text + piece.length;
    while (p < end && isWhite(*p)) ++p;
    const char* name = p;
    while (p < end && !isWhite(*p)) ++p;
    LibrarySymbol line{std::string(name, p), false};
    while (p < end && isWhite(*p)) ++p;
    line.reference = p < end && *p == 'R';
    return line;
}

void scanObjectFile(const std::string& bytes) {
    LineSource source;
    source.resetBytes(bytes.data(), bytes.size());
    Piece piece;
    while (readPiece(source, piece)) {
        if (piece.text[0] != 'S') continue;
        LibrarySymbol line = parseSymbolLine(piece);
        if (line.reference) libraries.needed.push_back(std::move(line.name));
        else libraries.definitions.emplace(std::move(line.name), nullptr);
    }
}

void indexArchive(Archive& archive) {
    LineSource& stream = archive.source;
    Piece piece;
    while (readPiece(stream, piece)) {
        if (!piece.startsWith(".start")) {
            reportError("bad library file, module start expected");
            return;
        }
        const uint64_t offset = stream.offset();
        LibraryModule* record = nullptr;
        std::string name;
        bool has_name = false;
        std::vector<std::string> references;
        for (;;) {
            if (!readPiece(stream, piece)) {
                reportError("bad library file, module end expected '%s'", name.c_str());
                return;
            }
            if (piece.startsWith(".end")) break;
            switch (piece.text[0]) {
            case 'S': {
                LibrarySymbol line = parseSymbolLine(piece);
                if (line.reference) references.push_back(std::move(line.name));
                else libraries.definitions.emplace(std::move(line.name), record);
                break;
            }
            case 'H':
                record = &libraries.records.emplace_back();
                break;
            case 'M': {
                const char* p = piece.text + 1;
                while (*p == ' ' || *p == '\t') ++p;
                std::string text(p, size_t(piece.text + piece.length - p));
                if (text.empty() || text.back() != '\n')
                    reportError("incorrect module name format '%s'", text.c_str());
                else
                    text.pop_back();
                name = std::move(text);
                has_name = true;
                break;
            }
            default:
                break;
            }
        }
        if (!record) {
            reportError("missing header");
            return;
        }
        if (!has_name) {
            reportError("missing module");
            return;
        }
        record->name = std::move(name);
        record->offset = offset;
        record->references = std::move(references);
        record->archive = &archive;
        libraries.modules.push_back(record);
    }
}

// Depth first from the object files' references, with an explicit stack so that a long
// chain of library modules cannot exhaust the call stack.
void markNeeded() {
    struct Cursor {
        const std::vector<std::string>* references;
        size_t remaining;  // walked from the back: newest first
    };
    std::vector<Cursor> stack{{&libraries.needed, libraries.needed.size()}};
    while (!stack.empty()) {
        Cursor& top = stack.back();
        if (top.remaining == 0) {
            stack.pop_back();
            continue;
        }
        const std::string& name = (*top.references)[--top.remaining];
        auto found = libraries.definitions.find(name);
        if (found == libraries.definitions.end()) continue;
        LibraryModule* owner = found->second;
        if (!owner || owner->needed) continue;
        owner->needed = true;
        stack.push_back({&owner->references, owner->references.size()});
    }
}

// The needed modules' pieces, in archive order: the bytes the extracted library holds.
void copyOut(std::string& out) {
    Piece piece;
    for (LibraryModule* module : libraries.modules) {
        if (!module->needed) continue;
        LineSource& source = module->archive->source;
        source.seek(module->offset);
        while (readPiece(source, piece) && !piece.startsWith(".end")) out.append(piece.text, piece.length);
    }
}

const std::string* openArchive(InputFile* input) {
    const std::string& name = input->name;
    if (const std::string* bytes = loadInput(input, name)) return bytes;
    if (settings.library_dir.empty()) return nullptr;
    // A leading separator would double the one the directory already ends with.
    std::string_view rest = name;
    if (!rest.empty() && (rest[0] == '/' || rest[0] == '\\')) rest.remove_prefix(1);
    return loadInput(input, settings.library_dir + std::string(rest));
}

bool isArchiveName(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && dot + 2 == name.size() && (name[dot + 1] == 'a' || name[dot + 1] == 'A');
}

}  // namespace

void classifyInputs() {
    diag.line_count = 0;  // archive errors carry line 0
    std::string temporary;
    bool reserved = false;

    // Without an archive no symbol line is ever looked up: the object files are only read.
    bool any_archive = false;
    for (const InputFile* input = input_list.head; input; input = input->next)
        any_archive = any_archive || isArchiveName(input->name);

    std::vector<InputFile*> archives;
    InputFile* previous = nullptr;
    while (InputFile* input = previous ? previous->next : input_list.head) {
        setMessageContext(nullptr);
        const std::string& name = input->name;
        size_t dot = name.rfind('.');
        std::string_view extension =
            dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot + 1);
        bool archive = false;
        if (dot == std::string::npos) {
            reportError("unknown file type '%s'", name.c_str());
        } else if (extension == "o" || extension == "O") {
            if (const std::string* bytes = loadInput(input, name)) {
                if (any_archive) scanObjectFile(*bytes);
            } else {
                reportError("can't open file '%s'", name.c_str());
            }
        } else if (extension == "a" || extension == "A") {
            if (const std::string* bytes = openArchive(input)) {
                Archive& opened = libraries.archives.emplace_back();
                opened.source.resetBytes(bytes->data(), bytes->size());
                archives.push_back(input);
                setMessageContext(name.c_str());
                indexArchive(opened);
                archive = true;
            } else {
                reportError("can't open file '%s'", name.c_str());
            }
        } else {
            reportError("unknown file type '%s'", name.c_str());
        }
        if (diag.error_count != 0) break;
        setMessageContext(nullptr);  // only errors of the archive's own reading carry its name
        if (archive) {
            removeInputAfter(previous);  // the archive leaves the list
            if (!reserved) {
                temporary = makeTemporaryName();
                reserved = true;
            }
        } else {
            previous = input;
        }
    }

    if (diag.error_count == 0 && reserved) {
        InputFile* extracted = appendInput(temporary, INPUT_LIBRARY);
        markNeeded();
        copyOut(extracted->bytes);
        extracted->loaded = true;
    }
    // Nothing reads the archives or the index after the copy-out.
    libraries = Libraries{};
    for (InputFile* archive : archives) std::string().swap(archive->bytes);

    if (diag.error_count != 0) exitLink(1);
}

void resetLibraries() { libraries = Libraries{}; }
