#include <malloc.h>

#include "app/startup.h"

int main(int argc, char** argv) {
    // Blocks of 256 KiB and more get mappings of their own, handed back when freed. glibc's own
    // threshold climbs with each large free (up to 32 MiB), after which the multi-megabyte
    // arguments and answers the page exchanges stay in the heap for the process's life.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    kavo::app::run(argc, argv);
}
