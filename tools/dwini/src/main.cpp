// dwini: the settings-file steps of an installation, keeping every other line.
//
//   dwini FILE SECTION KEY VALUE            set the key
//   dwini --if-empty FILE SECTION KEY VALUE set it only when it is missing or empty
//   dwini install SHIPPED FILE              lay the shipped settings file out as FILE; when
//                                           FILE exists, the keys the program writes itself
//                                           ([Settings] Regions and Run1) keep their values

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dw/fileio/atomic_file.h"
#include "dw/profile/profile.h"
#include "dw/runtime/error.h"

namespace {

int install(const std::string& shipped, const std::string& target) {
    const dw::profile::ProfileFile old(target);
    std::vector<std::pair<std::string, std::string>> kept;
    for (const char* key : {"Regions", "Run1"}) {
        const std::string value = old.readAnsi("Settings", key);
        if (!value.empty()) {
            kept.emplace_back(key, value);
        }
    }
    std::ifstream in(shipped, std::ios::binary);
    if (!in) {
        std::cerr << "dwini: cannot read " << shipped << "\n";
        return 1;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    try {
        dw::fileio::replaceFile(target, bytes.str());
    } catch (const dw::RuntimeError& e) {
        std::cerr << "dwini: cannot write " << target << ": " << e.description() << "\n";
        return 1;
    }
    for (const auto& [key, value] : kept) {
        if (!old.writeAnsi("Settings", key, value)) {
            std::cerr << "dwini: cannot write " << target << "\n";
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "install") {
        return install(argv[2], argv[3]);
    }
    int first = 1;
    bool ifEmpty = false;
    if (argc > 1 && std::string(argv[1]) == "--if-empty") {
        ifEmpty = true;
        first = 2;
    }
    if (argc - first != 4) {
        std::cerr << "usage: dwini [--if-empty] FILE SECTION KEY VALUE | dwini install SHIPPED "
                     "FILE\n";
        return 2;
    }
    const dw::profile::ProfileFile file(argv[first]);
    const std::string section = argv[first + 1];
    const std::string key = argv[first + 2];
    if (ifEmpty && !file.read(section, key).empty()) {
        return 0;
    }
    if (!file.write(section, key, argv[first + 3])) {
        std::cerr << "dwini: cannot write " << argv[first] << "\n";
        return 1;
    }
    return 0;
}
