#pragma once
// The processor cores the program may run on.

// The cores this process may run on, which a start under taskset narrows; at
// least one.
int UsableCores();

// Lowers the calling thread's scheduling priority (its nice value by 10), so
// that on a busy machine the window's thread wins a core over it. For worker
// threads that the window does not wait on as it runs its messages.
void LowerThreadPriority();
