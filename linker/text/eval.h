// Expressions and the command-line definitions: -b and "!b" base addresses, -d symbols.
// Stored as text while options and pass 0 are read; evaluated between the passes.
#pragma once
#include <cstdint>
#include <string>

struct BaseDefinition {
    BaseDefinition* next = nullptr;
    std::string text;  // the whole definition as written
    std::string name;  // the area name it starts with
};

struct GlobalDefinition {
    GlobalDefinition* next = nullptr;
    std::string text;
};

void addBaseDefinition(const std::string& text, bool conflict_check);
void addGlobalDefinition(const std::string& text);
void applyGlobalDefinitions();
void applyBaseDefinitions();
// The definitions in the order given (the map file lists them).
const BaseDefinition* baseDefinitions();
const GlobalDefinition* globalDefinitions();
// Evaluates at the reader's position; operators must bind tighter than min_precedence.
uint32_t evalExpression(int min_precedence);
// Forgets every definition.
void resetDefinitions();
