/*
 * Hands the one directory argument to both generators; otherwise exits with 2.
 */
#include "demoart.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demoart OUTDIR\n");
        return 2;
    }
    drawPictures(argv[1]);
    writeTunes(argv[1]);
    return 0;
}
