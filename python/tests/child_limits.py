"""The memory cap of a child interpreter that runs a "never crashes" case."""


def memory_cap(gib):
    """Code that first caps the child's address space at `gib` GiB.

    AddressSanitizer reserves terabytes of address space for its shadow, so the
    sanitized run caps allocations through ASAN_OPTIONS instead."""
    return ("import os, resource\n"
            "if 'asan' not in os.environ.get('LD_PRELOAD', ''):\n"
            f"    resource.setrlimit(resource.RLIMIT_AS, ({gib} << 30, {gib} << 30))\n")


# Code that defines cap(mb): caps the child's address space at its size now
# plus `mb` MiB (the soft limit; lift() raises it again).
CAP_ABOVE_NOW = """
import resource

def _size_now():
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) * 1024

def cap(mb):
    resource.setrlimit(resource.RLIMIT_AS, (_size_now() + (mb << 20), resource.RLIM_INFINITY))

def lift():
    resource.setrlimit(resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
"""
