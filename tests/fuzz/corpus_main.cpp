// corpus_main.cpp: the fuzz target run once on each file named, for a build without libFuzzer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

// Loads each file into memory and passes its bytes to the fuzz target, whose failed checks abort
// the process, so the closing count is printed only when every input has passed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

int main(int argc, char *argv[]) {
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        // One unopenable file ends the run with status 1, leaving later files untried.
        if (!file) {
            std::fprintf(stderr, "timeline fuzz: cannot open %s\n", argv[i]);
            return 1;
        }
        // An empty file gives an empty string, so the target still runs, with size 0.
        const std::string bytes{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
    }
    // With no arguments the loop is skipped, and this reports 0 inputs and succeeds.
    std::printf("timeline fuzz: %d inputs read back\n", argc - 1);
    return 0;
}
