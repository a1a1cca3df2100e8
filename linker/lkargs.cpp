// Argument gathering: the environment variable's options go right after the program name,
// then every "@" argument is replaced by the tokens of its response file, repeatedly.
#include "linker/lkargs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "linker/lksubs.h"

namespace {

// The limit holds for one source, a response file or a single string, because each caller starts
// its own count; the gathered list may grow longer.
constexpr size_t TOKENS_PER_SOURCE = 512;
// A longer line reaches the tokenizer in pieces of this many characters, and a token lying across
// the cut becomes two.
constexpr int RESPONSE_PIECE = 8191;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Appends to tokens and carries count on, so the pieces of one file share one limit.
void tokenizeInto(const std::string& text, std::vector<std::string>& tokens, size_t& count) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        while (i < n && isSpace(text[i])) ++i;
        if (i >= n) break;
        std::string token;
        if (text[i] == '"') {
            size_t close = text.find('"', i + 1);
            if (close == std::string::npos) {
                token = text.substr(i);  // unclosed: keeps its opening quote
                i = n;
            } else {
                // The quotes are dropped and the blanks between them kept; "" gives an empty
                // token, which still counts.
                token = text.substr(i + 1, close - i - 1);
                i = close + 1;
            }
        } else {
            // A quote ends a word too: ab"c d" gives ab and then c d, two tokens.
            size_t end = i;
            while (end < n && text[end] != ' ' && text[end] != '\t' && text[end] != '\n' && text[end] != '"') ++end;
            token = text.substr(i, end - i);
            i = end;
        }
        if (++count > TOKENS_PER_SOURCE) {
            std::fputs("argument table overflow\n", stderr);
            exitLink(1);
        }
        tokens.push_back(std::move(token));
    }
}

std::vector<std::string> readResponseFile(const std::string& name) {
    FILE* file = std::fopen(name.c_str(), "r");
    if (!file) {
        std::fprintf(stderr, "can't open file %s\n", name.c_str());
        exitLink(1);
    }
    std::vector<std::string> tokens;
    size_t count = 0;
    char piece[RESPONSE_PIECE + 1];
    while (std::fgets(piece, sizeof piece, file)) tokenizeInto(piece, tokens, count);
    std::fclose(file);
    return tokens;
}

}  // namespace

std::vector<std::string> tokenizeArguments(const std::string& text) {
    std::vector<std::string> tokens;
    size_t count = 0;
    tokenizeInto(text, tokens, count);
    return tokens;
}

std::vector<std::string> gatherArguments(int argc, char** argv) {
    std::vector<std::string> args;
    args.emplace_back(argc > 0 ? argv[0] : "bkwlink");
    if (const char* env = std::getenv("BKWAVR_LINKER_OPTS")) {
        std::string value = env;
        // A leading quote is removed together with the last character, so "-a -b" in quotes
        // becomes -a -b; a lone quote leaves nothing.
        if (!value.empty() && value[0] == '"') value = value.size() >= 2 ? value.substr(1, value.size() - 2) : "";
        for (std::string& token : tokenizeArguments(value)) args.push_back(std::move(token));
    }
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

    // A response file that names itself would expand forever; a file may be expanded once per
    // chain of inclusion, which bounds the work by the files' total size.
    size_t expansions = 0;
    // Each round expands the first "@" argument and scans again from index 1, so names inside a
    // response file are expanded in turn. The program name at index 0 is left alone.
    for (;;) {
        size_t at = 1;
        while (at < args.size() && (args[at].empty() || args[at][0] != '@')) ++at;
        if (at >= args.size()) break;
        // "@-name" reads the file like "@name" but also has it deleted at exit.
        bool temporary = args[at].rfind("@-", 0) == 0;
        std::string name = args[at].substr(temporary ? 2 : 1);
        size_t consumed = 1;
        // A bare "@" or "@-" takes the next argument as the file name, so two arguments are
        // replaced.
        if (name.empty() && at + 1 < args.size()) {
            name = args[at + 1];
            consumed = 2;
        }
        // The count runs over all expansions of the call, nested or side by side; the 1001st stops
        // the link.
        if (++expansions > 1000) {
            std::fputs("argument table overflow\n", stderr);
            exitLink(1);
        }
        std::vector<std::string> tokens = readResponseFile(name);
        if (temporary) deleteAtExit(name);
        // The tokens go in where the argument stood, which keeps the order: x @f y with a b in f
        // becomes x a b y.
        args.erase(args.begin() + long(at), args.begin() + long(at + consumed));
        args.insert(args.begin() + long(at), tokens.begin(), tokens.end());
    }
    return args;
}
