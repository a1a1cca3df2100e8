// Archive indexing, module selection and extraction. Input: an archive, then "\n%%\n" and
// the object module files that refer to its symbols (more separators, more files).
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string_view> parts = fuzz::splitParts(data, size);
    if (parts.size() > 8) return 0;

    fuzz::Sandbox sandbox;
    fuzz::writeFile("lib.a", parts[0]);
    std::vector<std::string> args{"-R", "-o", "out"};
    for (size_t i = 1; i < parts.size(); ++i) {
        std::string name = "m" + std::to_string(i) + ".o";
        fuzz::writeFile(name, parts[i]);
        args.push_back(name);
    }
    args.push_back("lib.a");
    if (fuzz::link(args) == 0) fuzz::checkHexFile("out.hex");
    return 0;
}
