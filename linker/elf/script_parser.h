// The linker script language as avr-gcc users write it for GNU ld: the lexer and parser that
// turn a script (with the files it INCLUDEs) into one syntax record. Nothing is evaluated here;
// a parse error names the file, the line and the token, and ends the parse.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace elf {

// Where a construct was read: an index into ParsedScript::files and a 1-based line.
struct ScriptPlace {
    int file = 0;
    int line = 0;
};

// An expression node; nodes live in ParsedScript::exprs and refer to each other by index.
struct ScriptExpr {
    enum Kind {
        NUMBER,   // value
        SYMBOL,   // name ("." is the location counter; a quoted name is a symbol too, as in ld)
        UNARY,    // op: '-', '!', '~', '+'; args[0]
        BINARY,   // op: the operator's text; args[0], args[1]
        TERNARY,  // args: condition, then, else
        CALL,     // name: ADDR, ALIGN, DEFINED, MAX, ...; args, and operand for those that name something
    } kind = NUMBER;
    uint64_t value = 0;
    std::string name;  // SYMBOL, CALL; NUMBER: the number as written
    std::string op;    // UNARY, BINARY
    std::string operand;  // the section, region or symbol a CALL names (ADDR(.data): ".data")
    std::vector<int> args;
    ScriptPlace place;
};

// A symbol assignment: "sym = e;", "sym += e;", PROVIDE(sym = e), PROVIDE_HIDDEN, HIDDEN.
struct ScriptAssignment {
    std::string symbol;  // "." for the location counter
    std::string op;      // "=", "+=", "-=", "*=", "/=", "<<=", ">>=", "&=", "|="
    int expr = -1;
    bool provide = false, hidden = false;
    ScriptPlace place;
};

// ld's SORT keywords on a file or section pattern.
enum class ScriptSort { NONE, NAME, ALIGNMENT, NAME_ALIGNMENT, ALIGNMENT_NAME, INIT_PRIORITY, SORT_NONE };

struct ScriptSectionPattern {
    std::string pattern;
    ScriptSort sort = ScriptSort::NONE;
    std::vector<std::string> exclude_files;  // EXCLUDE_FILE(...) before the pattern
};

// An input section description: file pattern ("*", "*libc.a:", "crt1.o") and section patterns.
struct ScriptInput {
    std::string file;     // the whole file pattern as written (archive:member kept together)
    std::string archive;  // the part before ':' of "archive:member", or empty
    std::string member;   // the part after ':' (or the whole pattern without ':')
    bool has_colon = false;
    ScriptSort file_sort = ScriptSort::NONE;
    std::vector<std::string> exclude_files;  // EXCLUDE_FILE(...) before the file pattern
    std::vector<ScriptSectionPattern> sections;  // empty with whole_file
    bool whole_file = false;  // a bare file name: every section of that file
    bool keep = false;
    ScriptPlace place;
};

// A statement of an output section description.
struct ScriptStatement {
    enum Kind { INPUT, ASSIGNMENT, DATA, FILL, ASSERT, CONSTRUCTORS, CREATE_OBJECT_SYMBOLS } kind = INPUT;
    ScriptInput input;
    ScriptAssignment assignment;
    int data_size = 0;  // DATA: 1 BYTE, 2 SHORT, 4 LONG, 8 QUAD/SQUAD
    int expr = -1;      // DATA, FILL, ASSERT
    std::string message;  // ASSERT
    ScriptPlace place;
};

struct ScriptOutputSection {
    std::string name;  // "/DISCARD/" discards
    int address = -1, lma = -1, align = -1, subalign = -1, fill = -1;  // expressions or -1
    std::string type;        // NOLOAD, DSECT, COPY, INFO, OVERLAY, or empty
    std::string constraint;  // ONLY_IF_RO, ONLY_IF_RW, SPECIAL, or empty
    std::string region, lma_region;  // "> region", "AT> region"
    std::vector<std::string> phdrs;
    std::vector<ScriptStatement> statements;
    ScriptPlace place;
    // ld names its regions once it has read the token after the description: that token's line.
    int regions_line = 0;
};

// A command of SECTIONS or of the script's top level.
struct ScriptCommand {
    enum Kind {
        OUTPUT_SECTION, ASSIGNMENT, ASSERT, ENTRY, OUTPUT_FORMAT, OUTPUT_ARCH, SEARCH_DIR, INPUT, GROUP,
        OUTPUT, TARGET, INSERT, REGION_ALIAS, EXTERN, NOCROSSREFS, FORCE_COMMON_ALLOCATION,
        INHIBIT_COMMON_ALLOCATION, STARTUP, LD_FEATURE,
    } kind = ASSIGNMENT;
    ScriptOutputSection section;
    ScriptAssignment assignment;
    int expr = -1;                   // ASSERT
    std::vector<std::string> names;  // the operands: ENTRY's symbol, the formats, files, ...
    bool insert_after = false;       // INSERT AFTER (else BEFORE); names[0] is the section
    ScriptPlace place;
};

struct ScriptRegion {
    std::string name, attributes;  // attributes as written between the parentheses
    int origin = -1, length = -1;
    ScriptPlace place;
};

struct ParsedScript {
    std::vector<std::string> files;  // [0] the script itself, then each file INCLUDEd
    std::vector<ScriptExpr> exprs;
    std::vector<ScriptRegion> regions;
    std::vector<ScriptCommand> commands;  // the top level, SECTIONS' contents in their place
    std::vector<int> sections_blocks;     // index into commands where each SECTIONS began
    bool has_memory = false, has_sections = false;
    std::string error;  // "file:line: message" when the parse failed
};

// Reads a script or an INCLUDEd file by the name the script gives: true with its text and
// the name to report it by; false if it cannot be opened (message: why).
using ScriptOpener = std::function<bool(const std::string& name, std::string& shown_name, std::string& text,
                                        std::string& message)>;

// Opens a file by the name given, else under each directory of search_dirs in turn (ld's -L
// lookup of -T and INCLUDE).
ScriptOpener scriptFileOpener(std::vector<std::string> search_dirs);

// The script in text, named name in messages; INCLUDEs go through open.
ParsedScript parseScript(const std::string& name, const std::string& text, const ScriptOpener& open);

}  // namespace elf
