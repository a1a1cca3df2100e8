// Argument gathering: the environment variable's options go right after the program name,
// then every "@" argument is replaced by the tokens of its response file, repeatedly.
#include "linker/driver/arguments.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>

#include "linker/common/line_source.h"
#include "linker/common/diagnostics.h"

namespace {

constexpr size_t TOKENS_PER_SOURCE = 512;
constexpr int RESPONSE_PIECE = 8191;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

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
                token = text.substr(i + 1, close - i - 1);
                i = close + 1;
            }
        } else {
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
    // Closed also when too many tokens end the run from inside the loop.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(name.c_str(), "r"), std::fclose);
    // Only a regular file is a response file: "@-" deletes what it names, and a directory
    // (or a link to one) must never go that way.
    struct stat info {};
    if (file && (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))) file.reset();
    if (!file) {
        std::fprintf(stderr, "can't open file %s\n", name.c_str());
        exitLink(1);
    }
    std::vector<std::string> tokens;
    size_t count = 0;
    char piece[RESPONSE_PIECE + 1];
    LineSource source(file.get());
    // A NUL ends what the tokenizer sees of a piece, as it ended a line read as text.
    while (source.readPiece(piece, RESPONSE_PIECE)) tokenizeInto(piece, tokens, count);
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
        if (!value.empty() && value[0] == '"') value = value.size() >= 2 ? value.substr(1, value.size() - 2) : "";
        for (std::string& token : tokenizeArguments(value)) args.push_back(std::move(token));
    }
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

    // Expanding the first "@" argument again and again is the same as a walk from left to
    // right in which a file's tokens are walked before what follows them; the walk keeps
    // the cost linear in the tokens read. A response file that names itself would expand
    // forever, so the expansions are counted.
    std::vector<std::string> pending(args.rbegin(), args.rend() - 1);  // top: next argument
    args.resize(1);
    size_t expansions = 0;
    while (!pending.empty()) {
        std::string arg = std::move(pending.back());
        pending.pop_back();
        if (arg.empty() || arg[0] != '@') {
            args.push_back(std::move(arg));
            continue;
        }
        bool temporary = arg.rfind("@-", 0) == 0;
        std::string name = arg.substr(temporary ? 2 : 1);
        if (name.empty() && !pending.empty()) {
            name = std::move(pending.back());
            pending.pop_back();
        }
        if (++expansions > 1000) {
            std::fputs("argument table overflow\n", stderr);
            exitLink(1);
        }
        std::vector<std::string> tokens = readResponseFile(name);
        if (temporary) deleteAtExit(name);
        for (auto token = tokens.rbegin(); token != tokens.rend(); ++token) pending.push_back(std::move(*token));
    }
    return args;
}
