// dwdates_build DUMP DATABASE: turns the committed dump of the dates table into the SQLite
// database of the program folder.
#include <fstream>
#include <iostream>

#include "datesdb/dump.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: dwdates_build DUMP DATABASE\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) {
            std::cerr << argv[1] << ": cannot open\n";
            return 1;
        }
        const auto dump = dw::datesdb::parseDump(in);
        dw::datesdb::writeDatabase(dump, argv[2]);
        std::cout << argv[2] << ": " << dump.records.size() << " records\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << argv[1] << ": " << e.what() << '\n';
        return 1;
    }
}
