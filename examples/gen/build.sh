#!/usr/bin/env bash
# Regenerates the example's object files from examples/src: the start-up module and the
# library archive in examples/lib, the application modules in examples/app.
set -euo pipefail
cd "$(dirname "$0")/../.."
asm=(python3 examples/gen/asm.py)

"${asm[@]}" -o examples/lib/crtAVR.o examples/src/crtAVR.s
# Archive order is module order in the extracted library: puts and printnum come after the
# uart module they pull in, printnum before the division it needs.
"${asm[@]}" --archive examples/lib/libcAVR.a \
    examples/src/lib/uartinit.s examples/src/lib/uart.s examples/src/lib/puts.s \
    examples/src/lib/printnum.s examples/src/lib/div10.s examples/src/lib/memcpy.s \
    examples/src/lib/memset.s
for src in examples/src/app/*.s; do
    name=$(basename "$src" .s)
    "${asm[@]}" -o "examples/app/$name.o" "$src"
done

# The end-to-end fixtures link their own copies; keep them in step.
for case in tests/e2e/cases/example_program tests/e2e/cases/example_program_compressed; do
    cp examples/lib/crtAVR.o examples/lib/libcAVR.a "$case/lib/"
    cp examples/app/*.o examples/expected-output.txt "$case/"
done
echo "build.sh: if the code changed, re-pin the fixtures' images with" \
     "tests/e2e/run.py --update -k 'example_program*'" >&2
