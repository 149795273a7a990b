#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that everything a
# desktop needs landed in its standard place, and that the installed binary
# runs from there.
#   check_install.sh BUILD_DIR PREFIX
set -euo pipefail
build=$1 prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
fail=0
for f in bin/plexo-vora share/applications/plexo-vora.desktop \
         share/icons/hicolor/scalable/apps/plexo-vora.svg share/icons/hicolor/256x256/apps/plexo-vora.png \
         share/plexo-vora/Levels; do
  if [ ! -e "$prefix/$f" ]; then echo "missing after install: $f"; fail=1; fi
done
grep -q '^Exec=plexo-vora' "$prefix/share/applications/plexo-vora.desktop" || { echo "desktop entry has no Exec line"; fail=1; }
grep -q '^Icon=plexo-vora' "$prefix/share/applications/plexo-vora.desktop" || { echo "desktop entry has no Icon line"; fail=1; }
if find "$prefix/share/plexo-vora" -name '*.py' | grep -q .; then echo "build scripts were installed with the assets"; fail=1; fi
"$prefix/bin/plexo-vora" --version | grep -q '^plexo-vora ' || { echo "installed binary does not run"; fail=1; }
[ $fail -eq 0 ] && echo "install layout ok"
exit $fail
