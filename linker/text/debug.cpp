// Debug records and the debug file: pass 0 collects the "d" lines per area segment; after
// linking they are placed at their final (possibly compressed) addresses, merged per source
// and written as text, the same walk handing files, functions and variables to COFF.
#include "linker/text/debug.h"

#include <cstdio>
#include <deque>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "linker/text/coff.h"
#include "linker/text/areas.h"
#include "linker/text/records.h"
#include "linker/text/settings.h"
#include "linker/common/diagnostics.h"
#include "linker/text/symbols.h"
#include "linker/compress/avr_model.h"
#include "linker/text/compression_result.h"

namespace {

// Owns the debug records, while the lists and the segments' debug_files hold bare pointers into
// it. The containers are deques because emplace_back leaves existing elements where they are; a
// vector would move them and break those pointers.
struct DebugStore {
    std::deque<dbfile> files;
    std::deque<dbfunc> functions;
    std::deque<dbline> lines;
    std::deque<dbsym> symbols;
    std::deque<dbstruct> structs;
    std::deque<dbfield> fields;
    // Parse state; it carries over from one module to the next.
    dbfile* current_file = nullptr;
    // Set by funcRecord and cleared by the function-end line entry. While it is null, line records
    // and local symbols are dropped and structures go to the current file.
    dbfunc* current_function = nullptr;
    dbstruct* current_struct = nullptr;
};
// Addresses in here count from their segment until DebugWriter::place() rewrites them in place.
DebugStore store;

// A word and the blank that ends it.
std::string readWordAndBlank() {
    // Takes one blank after the word and stops at the terminating zero, so a line that ends with
    // the word leaves the reader on its end.
    std::string word = ::readWord(reader.pos);
    if (*reader.pos) getChar();
    return word;
}

// Copies without moving the reader, so this has to be the last thing taken from a record.
std::string restOfLine() { return std::string(reader.pos); }

std::string typeText() {
    std::string type = readWordAndBlank();
    // The whole word has been read before it is cut, so an overlong type still leaves the reader
    // behind the word.
    if (type.size() > DEBUG_TYPE_MAX_CHARS) type.resize(DEBUG_TYPE_MAX_CHARS);
    return type;
}

void lineRecord() {
    int32_t line = int32_t(readNumber());
    uint32_t address = readNumber();
    dbfunc* function = store.current_function;
    if (!function) return;
    dbline* entry = &store.lines.emplace_back();
    entry->line = line;
    entry->address = address;
    if (function->dbline_tail)
        function->dbline_tail->next = entry;
    else
        function->dbline_head = entry;
    function->dbline_tail = entry;
    // Cleared after the append, so the end entry itself still belongs to the function;
    // functionSize and the FUNCEND line depend on finding it there.
    if (line == DBLINE_FUNCTION_END) store.current_function = nullptr;
}

// Locals and registers need an open function, statics and globals a current file. A record without
// its owner, or with another storage letter, is read and dropped.
void symRecord() {
    int storage = getNonBlank();
    std::string name = readWordAndBlank();
    uint32_t value = readNumber();
    std::string type = typeText();
    bool local = storage == 'l' || storage == 'r';
    bool file_level = storage == 's' || storage == 'e';
    DebugList<dbsym>* list = nullptr;
    if (local && store.current_function)
        list = &store.current_function->locals;
    else if (file_level && store.current_file)
        list = &store.current_file->symbols;
    if (!list) return;
    dbsym* symbol = &store.symbols.emplace_back();
    symbol->storage_class = char(storage);
    symbol->name = std::move(name);
    symbol->value = value;
    symbol->type = std::move(type);
    // Marks the value as an address relative to this segment, to be moved by place(). Locals keep
    // a null segment because their values are frame offsets or register numbers, which must not
    // move.
    if (file_level) symbol->segment = area_list.current_segment;
    list->append(symbol);
}

void funcRecord() {
    getNonBlank();  // a kind character nobody uses
    std::string name = readWordAndBlank();
    uint32_t address = readNumber();
    std::string type = typeText();
    // Tested after the fields are read; a function ahead of the first file record is dropped and
    // leaves the current function as it was.
    if (!store.current_file) return;
    dbfunc* function = &store.functions.emplace_back();
    function->name = std::move(name);
    function->address = address;
    function->type = std::move(type);
    store.current_file->functions.append(function);
    store.current_function = function;
}

void fileRecord() {
    while (isBlank(uint8_t(*reader.pos))) getChar();
    dbfile* file = &store.files.emplace_back();
    file->path = restOfLine();
    // One separator throughout lets writeSource split at the backslash alone, and lets paths that
    // differ just in their slashes merge into one source.
    for (char& c : file->path)
        if (c == '/') c = '\\';
    // Without a segment the records still gather here, but nothing will write them.
    if (AreaSegment* segment = area_list.current_segment) {
        // The vector tells place() which files the segment holds; the next pointers link the same
        // files in the same order.
        if (!segment->debug_files.empty()) segment->debug_files.back()->next = file;
        segment->debug_files.push_back(file);
    }
    store.current_file = file;
}

void structRecord(bool is_struct) {
    dbstruct* structure = &store.structs.emplace_back();
    structure->is_struct = is_struct;
    structure->text = restOfLine();
    size_t blank = structure->text.find_last_of(" \t");
    // Index of the last word of the text, the tag: for "4 point" the blank is at 1 and the tag at
    // 2. A text without blanks is all tag.
    structure->tag_at = blank == std::string::npos ? 0 : blank + 1;
    if (store.current_function)
        store.current_function->structs.append(structure);
    else if (store.current_file)
        store.current_file->structs.append(structure);
    // Set even when neither a function nor a file took the structure, so that its fields attach to
    // it and not to the structure before it.
    store.current_struct = structure;
}

void fieldRecord() {
    if (!store.current_struct) return;
    dbfield* field = &store.fields.emplace_back();
    field->text = restOfLine();
    store.current_struct->fields.append(field);
}

// ---- the debug file ----

struct SourceEntry {
    dbfile* file;
    Area* area;
};


// Records merge per area and path: the same source seen in two areas gives two entries, in one
// area a single entry.
struct SourceKey {
    const Area* area;
    std::string path;  // folded
    bool operator==(const SourceKey&) const = default;
};
struct SourceKeyHash {
    size_t operator()(const SourceKey& key) const {
        return std::hash<std::string>()(key.path) ^ (std::hash<const void*>()(key.area) << 1);
    }
};

// The list of a merged file is a stretch of the entry's chain: walk it from head to tail.
template <class T, class F>
void forEachOwn(const DebugList<T>& list, F&& visit) {
    // Comparing with the tail is what ends the walk once appendList has linked another file's
    // records behind it; following next alone would place those records twice.
    for (T* item = list.head; item; item = item == list.tail ? nullptr : item->next) visit(item);
}

// Splices the chains without copying; "from" keeps its own head and tail and can still be walked
// with forEachOwn. The two must be different lists: a list appended to itself becomes a ring, and
// the loops that write it would not end.
template <class T>
void appendList(DebugList<T>& to, const DebugList<T>& from) {
    if (!from.head) return;
    if (to.tail)
        to.tail->next = from.head;
    else
        to.head = from.head;
    to.tail = from.tail;
}

// Good for one run over a given store: place() adds the segment addresses to the records
// themselves, so a second run would add them again.
class DebugWriter {
public:
    explicit DebugWriter(FILE* out) : out_(out), coff_(settings.write_coff) {}

    void run() {
        std::fputs("BRACKWATER DEBUG FORMAT\n", out_);
        std::fputs("VERSION 1.1\n", out_);
        std::fprintf(out_, "CPU %s\n", "AVR");
        // Has to come before the writing, which needs merged lists and final addresses; function
        // sizes too are taken from the moved addresses.
        place();
        for (const SourceEntry& entry : sources_) writeSource(*entry.file);
        if (coff_) coffFinishSymbols();
        uint32_t start = 0;
        if (findSymbolValue("__start", start)) std::fprintf(out_, "START %04X\n", start);
    }

private:
    FILE* out_;
    bool coff_;
    std::vector<SourceEntry> sources_;
    std::unordered_map<SourceKey, size_t, SourceKeyHash> source_index_;
    std::string last_directory_;  // folded

    static uint32_t translated(uint32_t address) {
        try {
            return text_compression.result.translate(address);
        } catch (const CompressorAbort&) {
            // The message is out; keep the old address and let the run fail.
            ++diag.error_count;
            return address;
        }
    }

    // Goes through areas, segments and files in link order, which also sets the order of sources
    // in the output. A file's records are moved right after it is entered, merged or not.
    void place() {
        const bool compressed = text_compression.applied;
        for (Area& area : area_list.areas) {
            const bool text = compressed && area.name == "text";
            for (AreaSegment* segment : area.segments) {
                for (dbfile* file : segment->debug_files) {
                    if (!enterSource(area, file)) continue;
                    forEachOwn(file->functions, [&](dbfunc* function) {
                        function->address += segment->address;
                        // The compressor's translation takes final addresses, so the segment
                        // address is added first: offset 10 hex in a segment at 200 hex is looked
                        // up as 210 hex.
                        if (text) function->address = translated(function->address);
                        for (dbline* line = function->dbline_head; line; line = line->next) {
                            line->address += segment->address;
                            if (text) line->address = translated(line->address);
                        }
                    });
                    forEachOwn(file->symbols, [&](dbsym* symbol) {
                        if (!symbol->segment) return;
                        symbol->value += symbol->segment->address;
                        // A symbol carries its own segment, which need not be the one its file was
                        // recorded in. A variable in a data area is moved by its segment but must
                        // not go through the text translation.
                        if (text && symbol->segment->area && symbol->segment->area->name == "text")
                            symbol->value = translated(symbol->value);
                    });
                }
            }
        }
    }

    // False when this very file was entered before: it must be placed only once.
    bool enterSource(Area& area, dbfile* file) {
        // The index stored for a new key is the slot that the push_back below fills, so nothing
        // may be added to sources_ in between.
        auto [hit, added] = source_index_.try_emplace(SourceKey{&area, foldCase(file->path)},
                                                      sources_.size());
        if (added) {
            sources_.push_back({file, &area});
            return true;
        }
        dbfile* kept = sources_[hit->second].file;
        // Without this stop the file's lists would be appended to themselves and its addresses
        // moved a second time.
        if (kept == file) return false;
        // Own lists end at their tails, so placing this file's records afterwards stays safe.
        appendList(kept->functions, file->functions);
        appendList(kept->symbols, file->symbols);
        appendList(kept->structs, file->structs);
        return true;
    }

    // Structures are handed over ahead of the functions and variables, so that COFF has the file's
    // tag list when their types arrive.
    void writeSource(dbfile& file) {
        size_t cut = file.path.find_last_of('\\');
        std::string directory = cut == std::string::npos ? "" : file.path.substr(0, cut + 1);
        std::string name = cut == std::string::npos ? file.path : file.path.substr(cut + 1);
        if (!directory.empty() && foldCase(directory) != last_directory_) {
            std::fprintf(out_, "DIR %s\n", directory.c_str());
            last_directory_ = foldCase(directory);
        }
        std::fprintf(out_, "FILE %s\n", name.c_str());
        if (coff_) coffOpenFile(file.path);
        writeStructures(file.structs, COFF_FILE_SCOPE);
        for (dbfunc* f = file.functions.head; f; f = f->next) writeFunction(file, *f);
        writeSymbols(file.symbols, COFF_FILE_SCOPE);
        if (coff_) coffCloseFile();
    }

    void writeStructures(const DebugList<dbstruct>& list, CoffScope scope) {
        std::vector<CoffStructure> handed;
        for (dbstruct* s = list.head; s; s = s->next) {
            const char* kind = s->is_struct ? "STRUCT" : "UNION";
            std::fprintf(out_, "%s %s\n", kind, s->text.c_str());
            CoffStructure copy;
            copy.is_struct = s->is_struct;
            copy.text = s->text;
            for (dbfield* f = s->fields.head; f; f = f->next) {
                std::fprintf(out_, "FIELD %s\n", f->text.c_str());
                if (coff_) copy.fields.push_back(f->text);
            }
            std::fprintf(out_, "%sEND\n", kind);
            if (coff_) handed.push_back(std::move(copy));
        }
        // Handed over even when empty: the scope's earlier list must stop being searched.
        if (coff_) coffAddStructures(handed, scope);
    }

    // Frame offsets and register numbers print as signed decimals, so a stored FFFFFFFE hex
    // appears as -2; addresses of globals and statics print in hex.
    void writeSymbols(const DebugList<dbsym>& list, CoffScope scope) {
        for (dbsym* s = list.head; s; s = s->next) {
            const char* name = s->name.c_str();
            const char* type = s->type.c_str();
            if (s->storage_class == 'l')
                std::fprintf(out_, "DEFLOCAL %s %d %s\n", name, int32_t(s->value), type);
            else if (s->storage_class == 'r')
                std::fprintf(out_, "DEFREG %s %d %s\n", name, int32_t(s->value), type);
            else
                std::fprintf(out_, "DEF%s %s %X %s\n",
                             s->storage_class == 'e' ? "GLOBAL" : "STATIC", name, s->value, type);
            if (coff_) coffAddVariable(s->name, s->value, s->type, s->storage_class, scope);
        }
    }

    // A named function's chain must open with the function-start marker, followed by the entry of
    // its opening line, which supplies BLOCK. A function named "?" gets neither FUNC nor BLOCK,
    // and its entries are walked from the head. The code after each internalCheck relies on that
    // call not returning.
    void writeFunction(const dbfile& file, const dbfunc& function) {
        dbline* walk = function.dbline_head;
        if (function.name != "?") {
            if (!walk || walk->line != DBLINE_FUNCTION_START) {
                std::fprintf(stderr, "incorrect debug information file: \"%s\" function: \"%s\"\n",
                             file.path.c_str(), function.name.c_str());
                internalCheck("0", __FILE__, __LINE__);
            }
            walk = walk->next;
            if (!walk) internalCheck("dbfunc->dbline_head->next", __FILE__, __LINE__);
            std::fprintf(out_, "FUNC %s %X %s\n", function.name.c_str(), function.address,
                         function.type.c_str());
            std::fprintf(out_, "BLOCK %d %X\n", walk->line, walk->address);
            if (coff_) {
                coffAddFunction(function.name, walk->line, function.address, function.type,
                                functionSize(function));
                coffBlockBegin(walk->line, walk->address);
            }
        }
        writeStructures(function.structs, COFF_FUNCTION_SCOPE);
        writeSymbols(function.locals, COFF_FUNCTION_SCOPE);

        const int32_t first_line = walk ? walk->line : 0;
        int32_t last_source_line = 0;
        for (dbline* line = walk; line; line = line->next) {
            if (line->line > 0) {
                std::fprintf(out_, "LINE %d %X\n", line->line, line->address);
                // Unsigned: a marker or huge number as the walk's first line must not overflow.
                if (coff_)
                    coffAddLine(int32_t(uint32_t(line->line) - uint32_t(first_line) + 1u),
                                line->address);
                last_source_line = line->line;
            } else if (line->line == DBLINE_BLOCK_END) {
                // The marker takes its line and address from the entry behind it. That entry is
                // not skipped: the loop visits it next and, if it is a source line, writes it as
                // LINE too.
                dbline* closing = line->next;
                if (!closing) internalCheck("dbline->next", __FILE__, __LINE__);
                std::fprintf(out_, "BLOCKEND %d %X\n", closing->line, closing->address);
                if (coff_) coffBlockEnd(closing->line, closing->address);
            } else if (line->line == DBLINE_FUNCTION_END) {
                std::fprintf(out_, "FUNCEND %X\n", line->address);
                // Receives the last line number as it stands in the source, not relative to the
                // opening line, or 0 when no LINE was written.
                if (coff_) coffFunctionEnd(last_source_line);
            }
        }
    }

    // From the function's address to its end entry; 0 when it has none.
    static uint32_t functionSize(const dbfunc& function) {
        // Start and end have both been moved by place(), so the size is that of the compressed
        // code where compression applied: 100 to 12A hex gives 2A hex. An end below the start
        // gives 0 instead of wrapping to a huge size.
        for (dbline* line = function.dbline_head; line; line = line->next)
            if (line->line == DBLINE_FUNCTION_END)
                return line->address >= function.address ? line->address - function.address : 0;
        return 0;
    }
};

}  // namespace

void debugRecord() {
    getChar();  // the character after 'd' is not examined
    std::string keyword;
    // Also consumes the blank that ends the keyword, so the handlers start on the character behind
    // it.
    for (int c = getChar(); c && !isBlank(c); c = getChar()) keyword.push_back(char(c));
    if (keyword == "line")
        lineRecord();
    else if (keyword == "sym")
        symRecord();
    else if (keyword == "func")
        funcRecord();
    else if (keyword == "file")
        fileRecord();
    else if (keyword == "struct" || keyword == "union")
        structRecord(keyword[0] == 's');
    else if (keyword == "field")
        fieldRecord();
    // "stack" and anything else: nothing to keep
}

// Runs once, after linking and any compression. With COFF output on, it must fall between
// coffPrepare and coffComplete, because the walk fills the COFF tables.
void writeDebugFile() {
    // A consistency stop unwinds through the walk; the stream must not stay open then. Its
    // 64 KB buffer is made first, so that it outlives the stream.
    std::vector<char> buffer(size_t{1} << 16);
    FileHandle out(openOutput(settings.output_base, "dbg", "w"));
    // The C library requires this before any other operation on the stream, hence ahead of the
    // writer.
    std::setvbuf(out.get(), buffer.data(), _IOFBF, buffer.size());
    DebugWriter(out.get()).run();
    closeOutput(out, settings.output_base + ".dbg");
}

// Frees the records that the segments' debug_files point to, so those lists must not be used
// afterwards.
void resetDebug() { store = DebugStore(); }
