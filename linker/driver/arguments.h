// Argument gathering: options from the environment ahead of the command line, and response
// files ("@file", "@-file" deleted afterwards) expanded until none is left.
#pragma once
#include <string>
#include <vector>

// Splits a text into tokens; more than 512 ends the run with "argument table overflow".
std::vector<std::string> tokenizeArguments(const std::string& text);
std::vector<std::string> gatherArguments(int argc, char** argv);
