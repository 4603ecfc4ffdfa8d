#!/usr/bin/env bash
# The built KZM4Launcher.exe: a windowed program (GUI subsystem, no console window) that imports
# only DLLs every Windows has. Usage: windows_image.sh OBJDUMP EXE
set -euo pipefail
objdump=$1 exe=$2
headers=$("$objdump" -p "$exe")
grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || {
  echo "not a GUI program: $(grep Subsystem <<<"$headers")" >&2
  exit 1
}
system="kernel32 user32 gdi32 opengl32 shell32 ole32 oleaut32 advapi32 msvcrt"
bad=0
while read -r dll; do
  name=$(tr '[:upper:]' '[:lower:]' <<<"${dll%.dll}")
  name=${name%.dll}
  if [[ " $system " != *" $name "* ]]; then
    echo "imports $dll" >&2
    bad=1
  fi
done < <(sed -n 's/^\s*DLL Name: //p' <<<"$headers")
exit $bad
