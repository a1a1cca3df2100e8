// Object reader and record dispatch with the whole link behind it. Input: one option byte,
// then one or more object module files separated by "\n%%\n" lines.
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t options = data[0];
    std::vector<std::string_view> parts = fuzz::splitParts(data + 1, size - 1);
    if (parts.size() > 8) return 0;

    fuzz::Sandbox sandbox;
    std::vector<std::string> args{"-R", "-o", "out"};
    if (options & 0x01) args.push_back("-O");
    if (options & 0x02) args.push_back("-g");
    if (options & 0x04) args.push_back("-W");
    if (options & 0x08) args.push_back("-D");
    if (options & 0x10) args.push_back("-S1");
    if (options & 0x20) args.push_back("-S2");
    if (options & 0x40) args.push_back("-fintelhex");
    if (options & 0x80) args.push_back("-F0");
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string name = "m" + std::to_string(i) + ".o";
        fuzz::writeFile(name, parts[i]);
        args.push_back(name);
    }
    if (fuzz::link(args) == 0) {
        fuzz::checkHexFile("out.hex");
        fuzz::checkHexFile("out.eep", false);
    }
    return 0;
}
