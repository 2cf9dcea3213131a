// dwreg: imports REGEDIT4 files into the registry file and queries it, so that stand-ins
// can register themselves and a person can look at what is registered.
//
//   dwreg import FILE.reg ...        merge keys and values into the registry
//   dwreg query "ROOT\key" [VALUE]   print a value (the default value without VALUE)
//   dwreg path                       print the registry file in use
//
// The registry file is $DW98_REGISTRY, else the user's data folder.

#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include "dw/registry/registry.h"

namespace reg = dw::registry;

namespace {

void mergeKey(const reg::Key& from, reg::Key& to) {
    for (const auto& name : from.valueNames()) {
        to.setValue(name, *from.value(name));
    }
    for (const auto& name : from.subkeyNames()) {
        mergeKey(*from.subkey(name), to.createSubkey(name));
    }
}

int importFiles(int argc, char** argv) {
    reg::Registry incoming;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::cerr << "dwreg: cannot read " << argv[i] << "\n";
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        const reg::Registry parsed = reg::Registry::parse(text.str());
        for (uint32_t h = 0x80000000u; h <= 0x80000006u; ++h) {
            const auto root = *reg::rootFromHandle(h);
            mergeKey(parsed.root(root), incoming.root(root));
        }
    }
    const bool ok = reg::updateRegistry(reg::defaultRegistryPath(), [&](reg::Registry& target) {
        for (uint32_t h = 0x80000000u; h <= 0x80000006u; ++h) {
            const auto root = *reg::rootFromHandle(h);
            mergeKey(incoming.root(root), target.root(root));
        }
    });
    if (!ok) {
        std::cerr << "dwreg: cannot write " << reg::defaultRegistryPath() << "\n";
        return 1;
    }
    return 0;
}

int query(int argc, char** argv) {
    const std::string full = argv[2];
    const auto slash = full.find('\\');
    const std::string rootText = full.substr(0, slash);
    const std::string path = slash == std::string::npos ? "" : full.substr(slash + 1);
    std::optional<reg::Root> root;
    for (uint32_t h = 0x80000000u; h <= 0x80000006u; ++h) {
        if (reg::rootName(*reg::rootFromHandle(h)) == rootText) {
            root = reg::rootFromHandle(h);
        }
    }
    if (!root) {
        std::cerr << "dwreg: unknown root " << rootText << "\n";
        return 2;
    }
    const reg::Registry r = reg::loadRegistry(reg::defaultRegistryPath());
    const auto value = r.queryValue(*root, path, argc > 3 ? argv[3] : "");
    if (!value) {
        std::cerr << "dwreg: not found\n";
        return 1;
    }
    if (value->type == reg::type::kDword) {
        std::cout << value->number() << "\n";
    } else {
        std::cout << value->text() << "\n";
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string verb = argc > 1 ? argv[1] : "";
    if (verb == "import" && argc > 2) {
        return importFiles(argc, argv);
    }
    if (verb == "query" && argc > 2) {
        return query(argc, argv);
    }
    if (verb == "path") {
        std::cout << reg::defaultRegistryPath().string() << "\n";
        return 0;
    }
    std::cerr << "usage: dwreg import FILE.reg ... | dwreg query \"ROOT\\key\" [VALUE] | "
                 "dwreg path\n";
    return 2;
}
