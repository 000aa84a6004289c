// Undefined behaviour followed by a line of output: in a sanitizer build the program must stop
// at the report, so the line never comes.
#include <climits>
#include <cstdio>
#include <cstdlib>

int main(int argc, char**) {
    volatile int big = INT_MAX;
    const int sum = big + argc;  // argc >= 1: signed overflow
    std::printf("carried on after %d\n", sum);
    return 0;
}
