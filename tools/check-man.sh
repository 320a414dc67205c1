#!/usr/bin/env bash
# Checks the German man pages in the source tree: they render without a warning, talveros.1 has
# the sections a user looks for, and its date and version are the banner's (src/screen/screen.cc)
# and the project's. Usage: check-man.sh SOURCE_DIR VERSION. Exit 77: man or groff is missing.
set -euo pipefail
src=$1
version=$2
for tool in man groff; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (tools/install-deps.sh test)"; exit 77; }
done
fail() { echo "FAIL: $*" >&2; exit 1; }

for page in talveros fenk-sim; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -l "$src/man/$page.1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page.1 renders with warnings:"$'\n'"$warnings"
done

page="$src/man/talveros.1"
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
for section in NAME ÜBERSICHT BESCHREIBUNG OPTIONEN BEDIENUNG DATEIFORMATE SCHNITTSTELLEN DRUCKEN DATEIEN \
               EXIT-STATUS BEISPIELE; do
  grep -q "^$section" <<<"$text" || fail "talveros.1 has no section $section"
done

banner=$(grep -o '" TALVEROS [^"]*"' "$src/src/screen/screen.cc" | head -n 1)
banner_version=$(awk '{print $(NF-1)}' <<<"${banner//\"/}")
banner_year=$(awk '{print $NF}' <<<"${banner//\"/}")
[ -n "$banner_year" ] || fail "no banner in src/screen/screen.cc"
[ "$banner_version" = "$version" ] || fail "the banner says version $banner_version, the project $version"
th=$(grep -m 1 '^\.TH ' "$page")
[ "$th" = ".TH TALVEROS 1 \"$banner_year\" \"TALVEROS $version\" \"Benutzerbefehle\"" ] ||
  fail "talveros.1 is dated or versioned unlike the banner ($banner): $th"
echo "man pages: no warnings; talveros.1 of $banner_year, version $version, as the banner"
