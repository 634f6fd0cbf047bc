#pragma once
// The processor cores the program may run on.

// The cores this process may run on, which a start under taskset narrows; at
// least one.
int UsableCores();
