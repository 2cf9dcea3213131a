// DW98_32 without a window system: the Qt backend was not part of this build.

#include <cstdio>

int main() {
    std::fputs("DW98_32: the Qt backend (platform/qt) was not built, so the wizard cannot show "
               "its windows.\n",
               stderr);
    return 1;
}
