// Expressions and the command-line definitions: -b and "!b" base addresses, -d symbols.
// Stored as text while options and pass 0 are read; evaluated between the passes.
#pragma once
#include <cstdint>
#include <string>

void addBaseDefinition(const std::string& text, bool conflict_check);
void addGlobalDefinition(const std::string& text);
void applyGlobalDefinitions();
void applyBaseDefinitions();
// Evaluates at the reader's position; operators must bind tighter than min_precedence.
uint32_t evalExpression(int min_precedence);
// Forgets every definition and empties both lists in the settings.
void clearDefinitions();
