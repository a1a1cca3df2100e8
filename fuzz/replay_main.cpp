// Runs a fuzz target once over each file of the given directories, without libFuzzer: the
// kept corpora replayed by ctest with the normal (or the sanitizer) build.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    size_t count = 0;
    for (int a = 1; a < argc; ++a) {
        std::vector<std::string> names;
        DIR* dir = opendir(argv[a]);
        if (!dir) {
            std::fprintf(stderr, "replay: cannot read %s\n", argv[a]);
            return 2;
        }
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') names.push_back(std::string(argv[a]) + "/" + entry->d_name);
        closedir(dir);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            std::ifstream file(name, std::ios::binary);
            const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++count;
        }
    }
    std::printf("replayed %zu inputs\n", count);
    return count ? 0 : 1;
}
