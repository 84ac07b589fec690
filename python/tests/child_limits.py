"""The memory cap of a child interpreter that runs a "never crashes" case."""


def memory_cap(gib):
    """Code that first caps the child's address space at `gib` GiB.

    AddressSanitizer reserves terabytes of address space for its shadow, so the
    sanitized run caps allocations through ASAN_OPTIONS instead."""
    return ("import os, resource\n"
            "if 'asan' not in os.environ.get('LD_PRELOAD', ''):\n"
            f"    resource.setrlimit(resource.RLIMIT_AS, ({gib} << 30, {gib} << 30))\n")
