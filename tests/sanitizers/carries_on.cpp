// Undefined behaviour of the kind named by the argument, followed by a line of output: in a
// sanitizer build the program must stop at the report, so the line never comes.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const char* kind = argc > 1 ? argv[1] : "signed-overflow";
    if (std::strcmp(kind, "signed-overflow") == 0) {
        volatile int big = INT_MAX;
        const int sum = big + argc;  // argc >= 1: signed overflow
        std::printf("carried on after %d\n", sum);
    } else if (std::strcmp(kind, "nan-to-long") == 0) {
        volatile double nan = std::nan("");
        const long whole = static_cast<long>(nan);
        std::printf("carried on after %ld\n", whole);
    } else if (std::strcmp(kind, "huge-to-int") == 0) {
        volatile double huge = 1e300;
        const int whole = static_cast<int>(huge);
        std::printf("carried on after %d\n", whole);
    } else {
        std::printf("no such kind: %s\n", kind);
        return 2;
    }
    return 0;
}
