// A small library for the loader tests.
extern "C" __attribute__((visibility("default"))) int dwTestAnswer() {
    return 42;
}
extern "C" __attribute__((visibility("default"))) int Ordinal_3() {
    return 3;
}
