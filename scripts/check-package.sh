#!/usr/bin/env bash
# Builds the Debian package from an existing build tree and checks it:
#   - the installed desktop entries pass desktop-file-validate, the AppStream metadata passes
#     appstreamcli validate;
#   - lintian reports no error on the .deb;
#   - the package holds the programs, their manual pages, kelvaroctl's bash completion, the desktop
#     entries, the icons, the metadata and the test page, and declares the run-time dependencies.
# Usage: scripts/check-package.sh [BUILD_DIR]   (default build/test; the tree must be built)
# Leaves the package in BUILD_DIR/package/. Exits non-zero with a message on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
stage=$build/package/stage
out=$build/package

fail() { echo "check-package: FAILED: $*" >&2; exit 1; }

[ -f "$build/CPackConfig.cmake" ] || fail "$build is not a configured build tree (no CPackConfig.cmake)"
rm -rf "$out"
mkdir -p "$stage"

echo "-- installing into $stage"
cmake --build "$build" --target kelvaro kelvaroctl lumetra lumetra-calibrate lumetra-qa kv_install_files >/dev/null \
  || fail "the programs or the install files do not build"
cmake --install "$build" --prefix "$stage/usr" --strip >/dev/null || fail "cmake --install failed"

echo "-- desktop entries"
entries=("$stage"/usr/share/applications/*.desktop)
[ ${#entries[@]} -eq 2 ] || fail "expected 2 desktop entries, found ${#entries[@]}"
for f in "${entries[@]}"; do
  out_text=$(desktop-file-validate "$f" 2>&1) || fail "desktop-file-validate $(basename "$f"):"$'\n'"$out_text"
  # Hints and warnings count too: an entry that menus may ignore is not accepted.
  [ -z "$out_text" ] || fail "desktop-file-validate $(basename "$f"):"$'\n'"$out_text"
done

echo "-- AppStream metadata"
metainfo=("$stage"/usr/share/metainfo/*.metainfo.xml)
[ ${#metainfo[@]} -eq 2 ] || fail "expected 2 metainfo files, found ${#metainfo[@]}"
appstreamcli validate --no-net "${metainfo[@]}" || fail "appstreamcli validate"
appstreamcli validate-tree --no-net "$stage" || fail "appstreamcli validate-tree"

echo "-- icons"
for id in org.kelvaro.Kelvaro org.kelvaro.Lumetra; do
  for size in 16 32 48 64 128 256; do
    png=$stage/usr/share/icons/hicolor/${size}x${size}/apps/$id.png
    [ -f "$png" ] || fail "icon missing: $png"
    file -b "$png" | grep -q "PNG image data, $size x $size," || fail "$png is not a ${size}x${size} PNG: $(file -b "$png")"
  done
done

echo "-- building the package"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 \
  || { cat "$out/cpack.log" >&2; fail "cpack -G DEB"; }
debs=("$out"/kelvaro_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single kelvaro_*.deb in $out"
deb=${debs[0]}
echo "   $deb"

echo "-- package contents"
listing=$(dpkg-deb -c "$deb") || fail "dpkg-deb -c $deb"
wanted=(./usr/bin/kelvaro ./usr/bin/kelvaroctl ./usr/bin/lumetra ./usr/bin/lumetra-calibrate ./usr/bin/lumetra-qa
        ./usr/share/kelvaro/testpage.ps ./usr/share/bash-completion/completions/kelvaroctl
        ./usr/share/applications/org.kelvaro.Kelvaro.desktop ./usr/share/applications/org.kelvaro.Lumetra.desktop
        ./usr/share/metainfo/org.kelvaro.Kelvaro.metainfo.xml ./usr/share/metainfo/org.kelvaro.Lumetra.metainfo.xml
        ./usr/share/doc/kelvaro/copyright ./usr/share/doc/kelvaro/changelog.Debian.gz
        ./usr/share/doc/kelvaro/dicom-conformance.md
        ./usr/share/man/man1/kelvaro.1.gz ./usr/share/man/man1/kelvaroctl.1.gz ./usr/share/man/man1/lumetra.1.gz
        ./usr/share/man/man1/lumetra-calibrate.1.gz ./usr/share/man/man1/lumetra-qa.1.gz)
for id in org.kelvaro.Kelvaro org.kelvaro.Lumetra; do
  for size in 16 32 48 64 128 256; do wanted+=(./usr/share/icons/hicolor/${size}x${size}/apps/$id.png); done
done
for path in "${wanted[@]}"; do
  awk '{print $6}' <<<"$listing" | grep -qxF "$path" || fail "the package lacks $path"
done
for exe in kelvaro kelvaroctl lumetra lumetra-calibrate lumetra-qa; do
  grep -E "^-rwxr-xr-x root/root .* \./usr/bin/$exe\$" <<<"$listing" >/dev/null \
    || fail "usr/bin/$exe is not an executable owned by root"
done

echo "-- declared dependencies"
depends=$(dpkg-deb -f "$deb" Depends) || fail "the package has no Depends field"
echo "   Depends: $depends"
for dep in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins qt6-image-formats-plugins libdcmtk17 libpng16-16 \
           libsqlite3-0 fonts-liberation2 rlpr libc6 libstdc++6; do
  tr ',|' '\n\n' <<<"$depends" | awk '{print $1}' | grep -qxF "$dep" || fail "Depends does not name $dep"
done

echo "-- lintian"
status=0
lintian --fail-on error --display-level '>=warning' "$deb" >"$out/lintian.log" 2>&1 || status=$?
# Lintian notes when it runs as root; that notice is not a finding about the package.
grep -v 'running with root privileges' "$out/lintian.log" || true
[ $status -eq 0 ] || fail "lintian exited with $status (see $out/lintian.log)"
! grep -q '^E: ' "$out/lintian.log" || fail "lintian reports errors (see $out/lintian.log)"

echo "Package check passed: $deb"
