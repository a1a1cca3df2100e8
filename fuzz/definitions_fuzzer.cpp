// Expressions and definitions. Input: lines, each chosen by its first character: "b" a -b
// text, "d" a -d text, "o" a "!b" line in the object module, "O" requests -O. The module
// linked against them has relocatable, absolute and far areas and symbols of each kind.
#include "fuzz/harness.h"

namespace {

constexpr const char* MODULE =
    "XL\n"
    "H 4 areas 5 global symbols\n"
    "M defs\n"
    "A text size 20 flags 0\n"
    "S start Def0000\n"
    "S mid Def0010\n"
    "A data size 10 flags 20\n"
    "S buffer Def0002\n"
    "A func_lit size 4 flags 0\n"
    "A abs size 0 flags 8\n"
    "S fixed Def1234\n"
    "S outside Ref0000\n"
    "T 00 00 0C 94 00 00 00 E0 10 E0\n"
    "R 00 00 00 00 02 04 01 00 22 06 03 00 62 08 03 00\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (text.find('\0') != std::string_view::npos) return 0;  // arguments cannot hold NUL

    std::vector<std::string> args{"-R", "-o", "out"};
    std::string module = MODULE;
    int count = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || ++count > 64) continue;
        std::string rest(line.substr(1));
        switch (line[0]) {
        case 'b': args.push_back("-b"); args.push_back(rest); break;
        case 'd': args.push_back("-d"); args.push_back(rest); break;
        case 'o': module += "!b" + rest + "\n"; break;
        case 'O': args.push_back("-O"); break;
        default: break;
        }
    }
    fuzz::Sandbox sandbox;
    fuzz::writeFile("defs.o", module);
    args.push_back("defs.o");
    if (fuzz::link(args) == 0) fuzz::checkHexFile("out.hex");
    return 0;
}
