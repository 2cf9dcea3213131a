// orgfile: sets up an Organizer stand-in file and shows what it holds.
//
//   orgfile create FILE [--password-file PATH] --section KEY KIND TITLE [--section ...]
//   orgfile list FILE
//
// KIND is "calendar" or "anniversary". The password is the first line of PATH ("-" reads it
// from standard input), so that it never shows in a process list; without the option the
// file's password is empty. Arguments and the password are UTF-8.

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "dw/runtime/text.h"
#include "orgfile.h"

namespace {

using dw::orgapi32::FileError;
using dw::orgapi32::OrgFile;
using dw::orgapi32::Section;
using dw::orgapi32::SectionKind;

int usage() {
    std::cerr << "usage: orgfile create FILE [--password-file PATH] --section KEY KIND TITLE "
                 "[--section KEY KIND TITLE ...]\n"
                 "       orgfile list FILE\n"
                 "KIND is calendar or anniversary; PATH - reads the password from standard "
                 "input.\n";
    return 2;
}

bool readPassword(const std::string& path, std::string& password) {
    std::FILE* in = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        return false;
    }
    password.clear();
    for (int c; (c = std::fgetc(in)) != EOF && c != '\n';) {
        password += static_cast<char>(c);
    }
    if (!password.empty() && password.back() == '\r') {
        password.pop_back();
    }
    const bool ok = !std::ferror(in);
    if (in != stdin) {
        std::fclose(in);
    }
    return ok;
}

int create(const std::vector<std::string>& args) {
    const std::string& path = args[0];
    std::string password;
    OrgFile file;
    for (std::size_t i = 1; i < args.size();) {
        if (args[i] == "--password-file" && i + 1 < args.size()) {
            if (!readPassword(args[i + 1], password)) {
                std::cerr << "orgfile: cannot read the password from " << args[i + 1] << "\n";
                return 1;
            }
            i += 2;
        } else if (args[i] == "--section" && i + 3 < args.size()) {
            Section s;
            s.key = args[i + 1];
            s.title = args[i + 3];
            if (args[i + 2] == "calendar") {
                s.kind = SectionKind::Calendar;
            } else if (args[i + 2] == "anniversary") {
                s.kind = SectionKind::Anniversary;
            } else {
                return usage();
            }
            if (s.key.empty() || file.find(s.key) != nullptr) {
                std::cerr << "orgfile: section keys must be given and different\n";
                return 1;
            }
            file.sections.push_back(std::move(s));
            i += 4;
        } else {
            return usage();
        }
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        std::cerr << "orgfile: " << path << " already exists\n";
        return 1;
    }
    // The API receives the password in the ANSI code page; hash the same bytes.
    file.passwordHash = dw::orgapi32::hashPassword(dw::toAnsi(password));
    dw::orgapi32::save(path, file);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2) {
        return usage();
    }
    const std::string command = args[0];
    args.erase(args.begin());
    try {
        if (command == "create") {
            return create(args);
        }
        if (command == "list" && args.size() == 1) {
            std::cout << dw::orgapi32::listing(dw::orgapi32::load(args[0]));
            return 0;
        }
    } catch (const FileError& e) {
        std::cerr << "orgfile: " << e.what() << "\n";
        return 1;
    }
    return usage();
}
