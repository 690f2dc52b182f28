#!/usr/bin/env python3
"""No AVX instruction may run before the program has asked the processor whether it has AVX2.

Every function built for AVX2 carries "Avx2" in its name and is reached only after the
run-time check; every other function must run on any x86-64 processor. This disassembles the
built files (objdump from binutils) and fails when a function whose demangled name lacks
"Avx2" holds a VEX- or EVEX-encoded instruction: a mnemonic that begins with "v", a ymm, zmm
or mask register, or one of the VEX-encoded integer instructions of BMI1 and BMI2.

    no_vex_outside_avx2_functions.py [--objdump PATH] FILE...
    no_vex_outside_avx2_functions.py [--objdump PATH] --expect-flagged NAME ... FILE...

The second form is the check's own control: it succeeds only when exactly the functions
whose names begin with the given NAMEs (one option each) are found.
"""

import argparse
import re
import subprocess
import sys

# "0000000000401136 <hartmann::SomeFunction(int)>:"
FUNCTION = re.compile(r"^[0-9a-f]+ <(.*)>:$")
# "  401136:\tvmovups %ymm0,(%rdi)"
INSTRUCTION = re.compile(r"^\s*[0-9a-f]+:\t(.*)$")
WIDE_REGISTER = re.compile(r"%(?:[yz]mm\d+|k[0-7]\b)")
# Integer instructions that are VEX-encoded although their mnemonics do not begin with "v".
VEX_INTEGER = re.compile(r"^(?:andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|pdep|pext|rorx|sarx|shlx|"
                         r"shrx)[lq]?$")
# objdump writes prefixes as words of their own in front of the mnemonic.
PREFIXES = {"lock", "rep", "repz", "repe", "repnz", "repne", "data16", "data32", "addr32",
            "cs", "ds", "es", "fs", "gs", "ss", "notrack", "bnd", "xacquire", "xrelease"}
ENCODING_PSEUDO_PREFIXES = {"{vex}", "{vex2}", "{vex3}", "{evex}"}


def is_vex(instruction):
    text = instruction.split("#", 1)[0].strip()  # the comment names symbols, not operands
    words = text.split()
    for word in words:
        if word in ENCODING_PSEUDO_PREFIXES:
            return True
        if word in PREFIXES or word.startswith("rex"):
            continue
        if word.startswith("v") or VEX_INTEGER.match(word):
            return True
        break
    return WIDE_REGISTER.search(text) is not None


def flagged_functions(objdump, path):
    """{function name: first VEX instruction} for the functions of one file without Avx2 in
    their names, and how many functions the file has."""
    listing = subprocess.run([objdump, "-d", "-C", "--no-show-raw-insn", path],
                             capture_output=True, text=True, check=True).stdout
    flagged = {}
    function = None
    functions = 0
    for line in listing.splitlines():
        header = FUNCTION.match(line)
        if header:
            function = header.group(1)
            functions += 1
            continue
        step = INSTRUCTION.match(line)
        if step is None or function is None or "Avx2" in function:
            continue
        if function not in flagged and is_vex(step.group(1)):
            flagged[function] = step.group(1).strip()
    return flagged, functions


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", default="objdump")
    parser.add_argument("--expect-flagged", action="append", metavar="NAME")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    expected = args.expect_flagged
    flagged = {}
    for path in args.files:
        found, functions = flagged_functions(args.objdump, path)
        if functions == 0:
            print("FAIL: %s has no function symbols to check (stripped?)" % path)
            return 1
        print("%s: %d functions" % (path, functions))
        flagged.update(("%s: %s" % (path, name), first) for name, first in found.items())
    for name, first in sorted(flagged.items()):
        print("VEX outside an Avx2 function: %s\n    %s" % (name, first))

    if expected is None:
        if flagged:
            print("FAIL: %d functions without Avx2 in their names hold AVX instructions"
                  % len(flagged))
            return 1
        print("ok: AVX instructions only in Avx2 functions")
        return 0
    names = sorted(name.split(": ", 1)[1] for name in flagged)
    matches = len(names) == len(expected) and all(
        any(name.startswith(prefix) for name in names) for prefix in expected)
    print("control %s: expected %s, found %s" % ("ok" if matches else "FAIL", expected, names))
    return 0 if matches else 1


if __name__ == "__main__":
    sys.exit(main())
