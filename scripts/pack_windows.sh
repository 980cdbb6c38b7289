#!/bin/sh
# Packs the Windows programs into the release archive: vorlan.exe and tnt.exe (stripped), the
# example data as it is and the README for Windows users (with Windows line ends), all in one
# folder vorlan-windows-x86_64/.
#
#   scripts/pack_windows.sh BIN_FOLDER ZIP_PATH
set -eu
bin=$1
zip_path=$2
name=vorlan-windows-x86_64
root=$(pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

mkdir -p "$stage/$name/examples"
for program in vorlan tnt; do
    x86_64-w64-mingw32-strip -o "$stage/$name/$program.exe" "$bin/$program.exe"
done
# Older versions of Notepad show a file of "\n" line ends as one long line.
to_windows_lines() { sed 's/$/\r/' "$1" >"$2"; }
to_windows_lines packaging/windows/README.txt "$stage/$name/README.txt"
# The example files as the repository has them, not what runs left beside them.
files=$(git ls-files examples 2>/dev/null || ls examples/*)
for file in $files; do
    cp "$file" "$stage/$name/examples/"
done

mkdir -p "$(dirname "$zip_path")"
rm -f "$zip_path"
case "$zip_path" in
/*) target=$zip_path ;;
*) target=$root/$zip_path ;;
esac
(cd "$stage" && zip -q -r -X "$target" "$name")
echo "Packed $zip_path:"
(cd "$stage" && find "$name" -type f | sort | sed 's/^/  /')
