#!/usr/bin/env bash
# The ways another program uses Quorlith, each run by one ctest entry (see CMakeLists.txt):
#   install       install this build into the staging prefix
#   find-package  configure, build and run the consumer against the staged CMake package
#   pkg-config    compile the consumer by hand with the staged pkg-config file and run it
#   subproject    configure a parent project that adds the source tree (only the class may come
#                 with it), then build and run it
#   examples      build the installed examples against the staged package, as their CMake file
#                 says, and run them: the EGL ones (one of them in a 3.3 core context) with no
#                 DISPLAY, the GLUT one for three frames
#   deb           make the Debian package and check what it holds and declares
#   readme        check that the README quotes these files as they are
# Usage: consumer.sh COMMAND SOURCE_DIR BUILD_DIR WORK_DIR VERSION. CXX names the compiler the
# CMake projects use; the hand-compiled one uses c++, as a user would.
set -euo pipefail
command=$1 source_dir=$2 build_dir=$3 work=$4 version=$5
consumer_dir=$source_dir/tests/consumer
# The install prefix has a space, as a user's path may have: every consumer must cope with it.
stage="$work/staged prefix"
cxx=${CXX:-c++}

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# Configures the project in $1 into the fresh build directory $2 with the extra arguments.
configure() {
    local project=$1 build=$2
    shift 2
    rm -rf "$build"
    cmake -S "$project" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" "$@" >/dev/null
}

case $command in
install)
    rm -rf "$stage"
    cmake --install "$build_dir" --prefix "$stage" >/dev/null
    ;;
find-package)
    configure "$consumer_dir/package" "$work/package-build" -DCMAKE_PREFIX_PATH="$stage"
    grep -q "^Quorlith_DIR:PATH=$stage/" "$work/package-build/CMakeCache.txt" ||
        fail "find_package did not take the staged package"
    cmake --build "$work/package-build" >/dev/null
    "$work/package-build/consumer"
    # The README names every library the target links (GLEW::GLEW as GLEW, OpenGL::GLX as GLX).
    targets=$(find "$stage" -name QuorlithTargets.cmake)
    libraries=$(grep -o -E 'INTERFACE_LINK_LIBRARIES "[^"]*"' "$targets" | grep -o -E '[A-Za-z]+::[A-Za-z]+' |
        sed -E 's/^.*:://' | sort -u)
    [ -n "$libraries" ] || fail "no linked library found in $targets"
    sentence=$(awk '/brings the include path and links/ { on = 1 } on { printf "%s ", $0 } on && /:$/ { exit }' \
        "$source_dir/README.md")
    for library in $libraries; do
        grep -q -w -F "$library" <<<"${sentence#*links}" ||
            fail "the README does not say that Quorlith::framebuffer links $library: $sentence"
    done
    ;;
pkg-config)
    pc=$(find "$stage" -name quorlith.pc)
    export PKG_CONFIG_PATH=$(dirname "$pc")
    [ "$(pkg-config --modversion quorlith)" = "$version" ] || fail "pkg-config version"
    rm -rf "$work/pkg-config-build"
    mkdir "$work/pkg-config-build"
    cd "$work/pkg-config-build"
    cp "$consumer_dir/package/main.cpp" .
    # pkg-config escapes a space in a path with a backslash, which only eval reads back.
    eval "c++ -o consumer main.cpp $(pkg-config --cflags --libs quorlith glut)"
    ./consumer
    ;;
subproject)
    build=$work/subproject-build
    configure "$consumer_dir/subproject" "$build" -DQUORLITH_SOURCE_DIR="$source_dir"
    ! grep -E -i '^(GTest|GTEST|benchmark)[A-Za-z_]*:' "$build/CMakeCache.txt" ||
        fail "GoogleTest or Google Benchmark was looked for"
    [ -z "$(find "$build" -name CTestTestfile.cmake)" ] || fail "tests were defined"
    linked=$(ninja -C "$build" -t targets all | grep -o '_LINKER__[A-Za-z0-9_]*' |
        sed -E 's/^_LINKER__//; s/_[A-Za-z]*$//' | sort -u | tr '\n' ' ')
    [ "$linked" = "consumer quorlith_framebuffer " ] || fail "targets built: $linked"
    cmake --build "$build" >/dev/null
    "$build/consumer"
    ;;
examples)
    examples=$(find "$stage" -type d -path '*/doc/*/examples')
    [ -n "$examples" ] || fail "the examples are not installed"
    configure "$examples" "$work/examples-build" -DCMAKE_PREFIX_PATH="$stage"
    cmake --build "$work/examples-build" >/dev/null
    env -u DISPLAY "$work/examples-build/quorlith-example-egl-headless"
    env -u DISPLAY "$work/examples-build/quorlith-example-core-profile"
    env -u DISPLAY "$work/examples-build/quorlith-example-capture" "$work/capture" >/dev/null
    centre=$("$work/examples-build/quorlith-example-glut-window" 3)
    [[ $centre =~ ^centre:\ [0-9]+\ [0-9]+\ [0-9]+$ && $centre != "centre: 0 0 0" ]] ||
        fail "the GLUT example showed: $centre"
    ;;
deb)
    rm -rf "$work/deb"
    (cd "$build_dir" && cpack -G DEB -B "$work/deb" >/dev/null)
    deb=$(find "$work/deb" -maxdepth 1 -name '*.deb')
    contents=$(dpkg -c "$deb" | awk '{print $NF}')
    # The library and its package files in the multiarch directory, the documentation under
    # the package's name with Debian's copyright file, and the manual page.
    lib=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    doc=/usr/share/doc/quorlith
    for wanted in '/usr/include/quorlith/FramebufferObject\.h' \
                  "$lib/libquorlith_framebuffer\\.(a|so)" \
                  "$lib/cmake/Quorlith/QuorlithConfig\\.cmake" \
                  "$lib/cmake/Quorlith/QuorlithConfigVersion\\.cmake" \
                  "$lib/cmake/Quorlith/QuorlithTargets\\.cmake" \
                  "$lib/pkgconfig/quorlith\\.pc" \
                  '/usr/bin/quorlith' \
                  '/usr/share/man/man1/quorlith\.1\.gz' \
                  "$doc/copyright" "$doc/LICENSE" "$doc/README\\.md" \
                  "$doc/examples/CMakeLists\\.txt" "$doc/examples/core-profile\\.cpp" \
                  "$doc/examples/capture\\.cpp"; do
        grep -E -q "^\.$wanted\$" <<<"$contents" || fail "the package holds no $wanted"
    done
    # Every file the installed README links to or shows is installed beside it (links in the
    # text, not in code blocks).
    for link in $(awk '/^```/ { code = !code; next } !code' "$source_dir/README.md" |
        grep -o -E '\]\([^)#[:space:]]+\)' | sed -E 's/^\]\((.*)\)$/\1/' | grep -v -E '^[a-z]+:'); do
        grep -q -x -F -- ".$doc/$link" <<<"$contents" || fail "the README links $link, not installed"
        links=$((${links:-0} + 1))
    done
    [ "${links:-0}" -gt 0 ] || fail "no link found in the README"
    # The manual page has an entry (a tag line after .TP) for every option the program's help
    # lists.
    mkdir "$work/deb/unpacked"
    dpkg-deb -x "$deb" "$work/deb/unpacked"
    page=$(gzip -d -c "$work/deb/unpacked/usr/share/man/man1/quorlith.1.gz")
    grep -q -F "quorlith $version" <<<"$page" || fail "the manual page is not of version $version"
    tags=$(awk 'previous == ".TP" { print } { previous = $0 }' <<<"$page")
    options=$("$build_dir/viewer/quorlith" --help | grep -o -E '^  (-[a-z]+, )?-[-a-z]+' |
        tr ',' '\n' | tr -d ' ')
    [ -n "$options" ] || fail "the help lists no option"
    for option in $options; do
        grep -q -w -F -- "${option//-/\\-}" <<<"$tags" || fail "the manual page lacks $option"
    done
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
    depends=$(dpkg-deb -f "$deb" Depends)
    for wanted in libglew-dev libgl-dev libglu1-mesa-dev libegl-dev 'libglut[0-9.]+' libc6; do
        grep -E -q "(^|, )$wanted( |,|$)" <<<"$depends" || fail "Depends lacks $wanted: $depends"
    done
    ;;
readme)
    # Every fenced block that follows a line "<!-- path -->" must appear, as it is, in that file.
    checked=0
    while IFS= read -r -d '' snippet; do
        path=${snippet%%$'\n'*}
        text=${snippet#*$'\n'}
        contents=$(cat "$source_dir/$path")
        [[ $contents == *"$text"* ]] || fail "README quotes $path differently:"$'\n'"$text"
        checked=$((checked + 1))
    done < <(awk '
        /^<!-- .* -->$/ { path = $2; next }
        path != "" && /^```/ { if (inside) { printf "%s%c", text, 0; path = ""; inside = 0 }
                               else { inside = 1; text = path } next }
        inside { text = text "\n" $0 }
        { path = path != "" && !inside ? "" : path }
    ' "$source_dir/README.md")
    [ "$checked" -gt 0 ] || fail "the README quotes nothing"
    # The README's package lists are scripts/packages.txt's parts.
    source "$source_dir/scripts/common.sh"
    for part in run test bench; do
        listed=$(grep -E "^    \[$part\] " "$source_dir/README.md" | sed -E 's/^ *\[[a-z]+\] +//' || true)
        wanted=$(packages_of "$part" | tr '\n' ' ' | sed 's/ $//')
        [ "$listed" = "$wanted" ] ||
            fail "the README lists for [$part]: \"$listed\"; scripts/packages.txt: \"$wanted\""
    done
    ;;
*)
    fail "unknown command $command"
    ;;
esac
