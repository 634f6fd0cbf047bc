"""A compile command of the test build, as GCC's arguments.

The test build is clang's and reads Qt's headers from a precompiled header
("-Xclang -include-pch -Xclang <file> -Xclang -include -Xclang <header>"):
tools/doors.sh and tools/unused-functions.sh compile sources again with GCC,
without it, as the Release build compiles them. Sanitizer flags are dropped.
"""


def gcc_arguments(args):
    """The arguments after the compiler's name, for GCC."""
    kept, rest = [], iter(args)
    for arg in rest:
        if arg == '-Xclang':
            next(rest)  # the option, its -Xclang and its value
            next(rest)
            next(rest)
        elif not arg.startswith('-fsanitize'):
            kept.append(arg)
    return kept
