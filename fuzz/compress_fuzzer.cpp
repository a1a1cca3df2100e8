// A full link with -O, then one with --compress=max, over the example program whose code words are replaced by the input:
// the n-th input byte takes the place of the n-th code byte of the program's text records
// (relocated fields are written over again by relocation). Input beyond the program's code
// becomes one more module of plain code, so the fuzzer can also grow the program.
#include "fuzz/harness.h"

#include <cstdio>

namespace {

// Replaces the data bytes of every T record, in order, from the input.
std::string patchTextRecords(const std::string& module, const uint8_t*& data, size_t& size) {
    std::string out;
    size_t at = 0;
    while (at < module.size()) {
        size_t end = module.find('\n', at);
        if (end == std::string::npos) end = module.size();
        std::string line = module.substr(at, end - at);
        at = end + 1;
        if (line.size() > 2 && line[0] == 'T') {
            // "T aa aa dd dd ...": the first two fields are the address.
            for (size_t field = 0, pos = 2; pos + 1 < line.size(); pos += 3, ++field) {
                if (field < 2 || size == 0) continue;
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02X", *data);
                line[pos] = hex[0];
                line[pos + 1] = hex[1];
                ++data;
                --size;
            }
        }
        out += line;
        out += '\n';
    }
    return out;
}

std::string plainCodeModule(const uint8_t* data, size_t size) {
    if (size > 0x4000) size = 0x4000;
    size &= ~size_t(1);
    char line[64];
    std::string out = "XL\nH 1 areas 1 global symbols\nM grown\n";
    std::snprintf(line, sizeof line, "A text size %zX flags 0\n", size);
    out += line;
    out += "S grown Def0000\n";
    for (size_t offset = 0; offset < size; offset += 14) {
        std::snprintf(line, sizeof line, "T %02zX %02zX", offset & 0xFF, offset >> 8);
        out += line;
        for (size_t i = offset; i < offset + 14 && i < size; ++i) {
            std::snprintf(line, sizeof line, " %02X", data[i]);
            out += line;
        }
        out += "\nR 00 00 00 00\n";
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Sandbox sandbox;
    fuzz::writeFile("crtAVR.o", fuzz::repositoryFile("examples/lib/crtAVR.o"));
    fuzz::writeFile("libcAVR.a", fuzz::repositoryFile("examples/lib/libcAVR.a"));
    fuzz::writeFile("main.o", patchTextRecords(fuzz::repositoryFile("examples/app/main.o"), data, size));
    fuzz::writeFile("calc.o", patchTextRecords(fuzz::repositoryFile("examples/app/calc.o"), data, size));
    std::vector<std::string> args{"-O", "-o", "out", "main.o", "calc.o"};
    if (size >= 2) {
        fuzz::writeFile("grown.o", plainCodeModule(data, size));
        args.push_back("grown.o");
    }
    if (fuzz::link(args) == 0) fuzz::checkHexFile("out.hex");
    // The same inputs under the strong mode.
    args[0] = "--compress=max";
    args[2] = "max";
    if (fuzz::link(args) == 0) fuzz::checkHexFile("max.hex");
    return 0;
}
