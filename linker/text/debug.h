// Debug records of the object modules ("d" lines): source files, functions with their line
// tables, variables and structure layouts, kept per area segment in pass 0, then placed and
// written as the text debug file, whose walk also feeds the COFF symbol writer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct AreaSegment;

// Singly linked, appended at the tail; input order is the order of the outputs.
template <class T>
struct DebugList {
    T* head = nullptr;
    T* tail = nullptr;
    void append(T* item) {
        if (tail)
            tail->next = item;
        else
            head = item;
        tail = item;
    }
};

// Line numbers above 0 are source lines; these mark the structure of a function.
constexpr int32_t DBLINE_FUNCTION_START = -1;
constexpr int32_t DBLINE_BLOCK_END = -2;  // the next entry holds the closing line and address
constexpr int32_t DBLINE_FUNCTION_END = 0;

struct dbline {
    dbline* next = nullptr;
    uint32_t address = 0;  // offset in the segment until placed, then absolute
    int32_t line = 0;
};

struct dbsym {
    dbsym* next = nullptr;
    uint32_t value = 0;              // address, frame offset or register number
    AreaSegment* segment = nullptr;  // classes 's' and 'e' only
    std::string type;
    char storage_class = 0;  // 'e' global, 's' static, 'l' local, 'r' register
    std::string name;
};

struct dbfield {
    dbfield* next = nullptr;
    std::string text;  // byte offset, member name, type text
};

struct dbstruct {
    dbstruct* next = nullptr;
    DebugList<dbfield> fields;
    size_t tag_at = 0;  // where the text after its last blank begins
    bool is_struct = true;
    std::string text;  // size in decimal, then the tag name
};

struct dbfunc {
    dbfunc* next = nullptr;
    dbline* dbline_head = nullptr;
    dbline* dbline_tail = nullptr;
    uint32_t address = 0;  // offset in the segment until placed, then absolute
    std::string type;
    DebugList<dbsym> locals;
    DebugList<dbstruct> structs;
    std::string name;
};

struct dbfile {
    dbfile* next = nullptr;
    DebugList<dbfunc> functions;
    DebugList<dbsym> symbols;
    DebugList<dbstruct> structs;  // declared outside functions
    std::string path;                // with '\' for every '/'
};

constexpr size_t DEBUG_TYPE_MAX_CHARS = 132;

// Pass 0, reading position right after the 'd'.
void debugRecord();
// Writes the ".dbg" file; its walk also feeds the COFF writer when COFF is on.
void writeDebugFile();
// Forgets every record and the parse state (for in-process drivers and tests).
void resetDebug();
