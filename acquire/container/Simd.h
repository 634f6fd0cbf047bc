#pragma once
// Row loops that the compiler vectorises for the processor's wider
// instructions when it has them, chosen once when the program starts.

#define IE_ROW_LOOP __attribute__((target_clones("avx2", "default")))
