// Writes the program's pictures into a folder: dw_artwork <folder>.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "dw/artwork/artwork.h"
#include "dw/fileio/atomic_file.h"
#include "dw/runtime/error.h"

namespace {

// Written beside the target and renamed, so that a half-written picture never stays.
bool writeFile(const std::filesystem::path& path, const std::string& bytes) {
    try {
        dw::fileio::replaceFile(path, bytes);
        return true;
    } catch (const dw::RuntimeError&) {
        return false;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: dw_artwork <output folder>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const struct {
        const char* name;
        dw::artwork::Image image;
    } pictures[] = {{"splash.png", dw::artwork::renderSplash()},
                    {"side.png", dw::artwork::renderSide()}};
    for (const auto& p : pictures) {
        if (!writeFile(folder / p.name, dw::artwork::encodePng(p.image))) {
            std::cerr << "dw_artwork: cannot write " << (folder / p.name).string() << "\n";
            return 1;
        }
    }
    return 0;
}
